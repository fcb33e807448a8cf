/*
 * Models the shared line as a single moment, the time it next falls idle, which each send pushes
 * later under the lock.
 */
#include "shared_link.hpp"

#include <algorithm>

namespace devserver {

SharedLink::Clock::time_point SharedLink::send(std::size_t bytes, Clock::time_point now) {
    const std::chrono::duration<double, std::milli> takes(static_cast<double>(bytes) * 8.0 / bits_per_ms_);
    std::lock_guard hold(lock_);
    // An idle line starts at now, so unused time earns no credit. At 8000 kbit/s, 1000 bytes take
    // 8000 / 8000 = 1 ms.
    free_ = std::max(free_, now) + std::chrono::duration_cast<Clock::duration>(takes);
    return free_;
}

} // namespace devserver
