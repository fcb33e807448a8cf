#pragma once
// A link of a fixed rate that every connection shares, as a reader's line to
// a server does: an answer goes out once the answers queued before it have,
// taking its size over the rate.
#include <chrono>
#include <cstddef>
#include <mutex>

namespace devserver {

class SharedLink {
public:
    using Clock = std::chrono::steady_clock;
    explicit SharedLink(unsigned kbit_per_second) : bits_per_ms_(kbit_per_second) {}

    // Queues `bytes` at `now`; answers when they have gone out.
    Clock::time_point send(std::size_t bytes, Clock::time_point now);

private:
    std::mutex lock_;
    double bits_per_ms_; // kbit/s is bits per millisecond
    Clock::time_point free_{};
};

} // namespace devserver
