// Memory that held page images (or other bytes that must not linger) is
// overwritten with zeros before it is given back: wipe() for a buffer one
// owns, Allocator for containers, whose every release is wiped, including
// the storage a vector leaves behind when it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace inkwarden::wipe {

// Overwrites the bytes with zeros in a way the compiler may not drop, then
// tells the release observer, if any.
void wipe(void* data, std::size_t size) noexcept;

// Called with every non-empty buffer wiped, after the zeros are written and
// before its memory is freed, so tests can see the wiping happen. At most
// one observer; nullptr removes it. Not for production use.
using ReleaseObserver = void (*)(const std::uint8_t* data, std::size_t size);
void set_release_observer(ReleaseObserver observer) noexcept;

// std::allocator that wipes what it deallocates.
template <typename T>
struct Allocator {
    using value_type = T;

    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept {} // NOLINT(google-explicit-constructor): rebinding

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        wipe(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }

    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

// Page bytes on their way from the server to the page.
using Bytes = std::vector<std::uint8_t, Allocator<std::uint8_t>>;

// Answer bodies as they arrive. Kept in allocated storage from the start
// (see reserve_body), never in a string's inline buffer, which no allocator
// would wipe.
using Text = std::basic_string<char, std::char_traits<char>, Allocator<char>>;

// An empty body whose bytes will live in wiped storage whatever its length.
inline Text reserve_body() {
    Text text;
    text.reserve(sizeof(Text)); // beyond the inline buffer
    return text;
}

} // namespace inkwarden::wipe
