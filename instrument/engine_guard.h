#pragma once
#include "platform/os/lock.h"

#include <atomic>

// Holds the engine guard for a host-thread operation that rewrites what the
// render reads; the render gives up its block rather than wait for it.
class LongOperation {
public:
    LongOperation(os::RecursiveLock& guard, std::atomic<bool>& flag) : guard(guard), flag(flag) {
        previous = flag.exchange(true);
        guard.lock();
    }
    ~LongOperation() {
        guard.unlock();
        flag.store(previous);
    }
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

private:
    os::RecursiveLock& guard;
    std::atomic<bool>& flag;
    bool previous;
};
