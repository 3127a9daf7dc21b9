#include "platform/os/lock.h"

#include <windows.h>

namespace os {

namespace {
static_assert(sizeof(CRITICAL_SECTION) <= RecursiveLock::kStorageBytes, "the critical section fits the lock");

CRITICAL_SECTION* section(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
}

RecursiveLock::RecursiveLock() { InitializeCriticalSection(section(storage)); }
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(section(storage)); }
void RecursiveLock::lock() { EnterCriticalSection(section(storage)); }
void RecursiveLock::unlock() { LeaveCriticalSection(section(storage)); }
bool RecursiveLock::tryLock() { return TryEnterCriticalSection(section(storage)) != 0; }

} // namespace os
