/*
 * Decides whether a caller's request may pass, using one token bucket per key under a single lock.
 * Buckets refill lazily, from the time elapsed when their key is next seen.
 */
#include "rate_limiter.hpp"

#include <algorithm>

namespace devserver {
namespace {

constexpr std::size_t buckets_before_cleanup = 10000;

} // namespace

RateLimiter::RateLimiter(unsigned per_second) : rate_(per_second) {}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    if (rate_ <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= buckets_before_cleanup) forget_idle(now);
    // A new key starts with a full bucket.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{rate_, now});
    Bucket& bucket = it->second;
    // Threads may get the lock out of time order; an older `now` must not drain tokens. At rate
    // 100, 50 ms add 5 tokens.
    if (!fresh && now > bucket.updated) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(rate_, bucket.tokens + elapsed * rate_);
        bucket.updated = now;
    }
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

// A bucket that has refilled completely behaves like a new one, so it can go.
void RateLimiter::forget_idle(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.updated).count();
        if (it->second.tokens + elapsed * rate_ >= rate_) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace devserver
