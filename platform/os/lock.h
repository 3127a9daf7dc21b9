#pragma once
// A re-entrant lock: the owning thread may enter it again, as a critical
// section allows.
#include <mutex>

namespace os {

class RecursiveLock {
public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    bool tryLock() { return mutex.try_lock(); }

private:
    std::recursive_mutex mutex;
};

class LockGuard {
public:
    explicit LockGuard(RecursiveLock& l) : held(l) { held.lock(); }
    ~LockGuard() { held.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    RecursiveLock& held;
};

} // namespace os
