// A mutual-exclusion lock that hands itself to waiters in the order in which
// they asked (a ticket lock), so a burst of page requests cannot starve a
// link or a close that queued behind them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace inkwarden {

class FifoLock {
public:
    FifoLock() = default;
    FifoLock(const FifoLock&) = delete;
    FifoLock& operator=(const FifoLock&) = delete;

    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;
};

// A value reachable only while its FifoLock is held.
template <typename T>
class Guarded {
public:
    class Access {
    public:
        explicit Access(Guarded& owner) : owner_(&owner) { owner_->lock_.lock(); }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        ~Access() { owner_->lock_.unlock(); }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        Guarded* owner_;
    };

    Access lock() { return Access(*this); }

private:
    FifoLock lock_;
    T value_{};
};

} // namespace inkwarden
