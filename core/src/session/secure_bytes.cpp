/*
 * Gives a move-only heap buffer a single cleanup path: the destructor and move assignment both go
 * through release(), which wipes the bytes before it frees them, while a move only hands the
 * pointer on.
 */
#include "session/secure_bytes.hpp"

#include <algorithm>
#include <utility>

#include "wipe/wipe.hpp"

namespace inkwarden::session {

void set_release_observer(ReleaseObserver observer) noexcept { wipe::set_release_observer(observer); }

SecureBytes::SecureBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    data_ = new std::uint8_t[bytes.size()];
    size_ = bytes.size();
    std::copy(bytes.begin(), bytes.end(), data_);
}

SecureBytes::~SecureBytes() { release(); }

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        // The old bytes must be wiped and freed before data_ is overwritten, or they would leak
        // unwiped.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecureBytes::release() noexcept {
    if (data_ == nullptr) return;
    wipe::wipe(data_, size_);
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

} // namespace inkwarden::session
