/*
 * Zeroes buffers and then reports each to one process-wide observer, held in an atomic so that it
 * can be swapped while other threads wipe.
 */
#include "base/wipe.hpp"

#include <atomic>

#include <string.h> // explicit_bzero

namespace inkwarden::wipe {
namespace {

std::atomic<ReleaseObserver> release_observer{nullptr};

} // namespace

void set_release_observer(ReleaseObserver observer) noexcept {
    release_observer.store(observer, std::memory_order_release);
}

void wipe(void* data, std::size_t size) noexcept {
    if (data == nullptr || size == 0) return;
    explicit_bzero(data, size);
    // Loaded once, so a concurrent removal cannot make the pointer null between the test and the
    // call.
    if (auto observer = release_observer.load(std::memory_order_acquire))
        observer(static_cast<const std::uint8_t*>(data), size);
}

} // namespace inkwarden::wipe
