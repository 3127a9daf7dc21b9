#include "platform/os/lock.h"

#include <mutex>
#include <new>

namespace os {

namespace {
static_assert(sizeof(std::recursive_mutex) <= RecursiveLock::kStorageBytes, "the mutex fits the lock");
static_assert(alignof(std::recursive_mutex) <= 16, "the lock's storage is aligned for the mutex");
}

RecursiveLock::RecursiveLock() { new (storage) std::recursive_mutex(); }
RecursiveLock::~RecursiveLock() { std::launder(reinterpret_cast<std::recursive_mutex*>(storage))->~recursive_mutex(); }
void RecursiveLock::lock() { std::launder(reinterpret_cast<std::recursive_mutex*>(storage))->lock(); }
void RecursiveLock::unlock() { std::launder(reinterpret_cast<std::recursive_mutex*>(storage))->unlock(); }
bool RecursiveLock::tryLock() { return std::launder(reinterpret_cast<std::recursive_mutex*>(storage))->try_lock(); }

} // namespace os
