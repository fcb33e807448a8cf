// An owning byte buffer that overwrites its bytes with zeros before it
// releases them, for page images and other data that must not linger in
// freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace inkwarden::session {

class SecureBytes {
public:
    SecureBytes() noexcept = default;
    // Copies the bytes; the source is left to its owner.
    explicit SecureBytes(std::span<const std::uint8_t> bytes);
    ~SecureBytes();

    // Moving hands the one allocation over, so no second copy exists.
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    // Copies are made only on purpose, with clone() or to_vector().
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    SecureBytes clone() const { return SecureBytes(view()); }
    std::vector<std::uint8_t> to_vector() const { return {data_, data_ + size_}; }

    std::span<const std::uint8_t> view() const noexcept { return {data_, size_}; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Called with every non-empty buffer after it has been zeroed and before its
// memory is freed, so tests can see the wiping happen; the same observer sees
// every buffer wiped through wipe/wipe.hpp. At most one observer; nullptr
// removes it. Not for production use.
using ReleaseObserver = void (*)(const std::uint8_t* data, std::size_t size);
void set_release_observer(ReleaseObserver observer) noexcept;

} // namespace inkwarden::session
