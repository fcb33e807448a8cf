#pragma once
// Token buckets per caller: up to `per_second` requests in a burst, refilled
// at `per_second` a second.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace devserver {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(unsigned per_second); // 0: every request is allowed

    bool allow(const std::string& key, Clock::time_point now);

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void forget_idle(Clock::time_point now);

    const double rate_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace devserver
