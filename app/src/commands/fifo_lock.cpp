#include "commands/fifo_lock.hpp"

namespace inkwarden {

void FifoLock::lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
}

void FifoLock::unlock() {
    {
        std::lock_guard guard(mutex_);
        ++serving_;
    }
    // Every waiter checks its own ticket; only the next one proceeds.
    turn_.notify_all();
}

} // namespace inkwarden
