#pragma once
// A re-entrant lock: the owning thread may enter it again, as a critical
// section allows. Each platform makes its own lock in place inside it
// (posix_lock.cpp, win32_lock.cpp), so this header names no system type.
#include <cstddef>

namespace os {

class RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock();
    void unlock();
    bool tryLock();

    // Room for the platform's lock; each platform checks that its own fits.
    static constexpr std::size_t kStorageBytes = 64;

private:
    alignas(16) unsigned char storage[kStorageBytes];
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
