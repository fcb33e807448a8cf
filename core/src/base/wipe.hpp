// Memory that held page images (or other bytes that must not linger) is
// overwritten with zeros before it is given back: wipe() for a buffer one
// owns, Allocator for containers, whose every release is wiped, including
// the storage a vector leaves behind when it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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

// The one wiping byte buffer: answer bodies as they arrive, a page on its
// way from the server to the web view and in the page cache, key material.
// A vector keeps every byte in allocated storage (a string would keep a short
// text in its inline buffer, which no allocator wipes), and moving it hands
// that storage over without a copy. A page goes from the transport to the web
// view in the buffer it arrived in: the answer's body is moved into the
// command's answer and from there into the GBytes the page scheme hands the
// engine (shell::page_bytes), wiped when the engine lets go of it; the page
// cache keeps the one copy (session::finish_fetch). libcurl's and OpenSSL's
// own buffers are wiped through wiping_blocks.hpp. Out of reach: the kernel's
// socket buffers, the engine's copies in the web process, and vector
// registers that the dynamic linker or a signal saves on a thread's stack.
using Bytes = std::vector<std::uint8_t, Allocator<std::uint8_t>>;

// The bytes read as text, for an answer body that is JSON.
inline std::string_view as_text(const Bytes& bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace inkwarden::wipe
