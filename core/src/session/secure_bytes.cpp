#include "session/secure_bytes.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include <string.h> // explicit_bzero

namespace inkwarden::session {
namespace {

std::atomic<ReleaseObserver> release_observer{nullptr};

} // namespace

void set_release_observer(ReleaseObserver observer) noexcept {
    release_observer.store(observer, std::memory_order_release);
}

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
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecureBytes::release() noexcept {
    if (data_ == nullptr) return;
    // explicit_bzero is not removed as a dead store before the delete.
    explicit_bzero(data_, size_);
    if (auto observer = release_observer.load(std::memory_order_acquire)) observer(data_, size_);
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

} // namespace inkwarden::session
