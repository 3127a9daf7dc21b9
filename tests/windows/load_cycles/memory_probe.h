#pragma once
// What the process holds in private memory, three ways: the system's own
// count (PrivateUsage, which wine leaves at 0), the committed private pages
// summed over the address space, and the bytes in use on the process's
// heaps; and the kernel handles it holds open.
#include <windows.h>
#include <psapi.h>

#include <cstddef>
#include <vector>

struct MemoryFigures {
    size_t privateUsage = 0;
    size_t privatePages = 0;
    size_t heapInUse = 0;
    size_t handles = 0;
};

inline size_t committedPrivatePages() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return total;
}

inline size_t heapBytesInUse() {
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(DWORD(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    size_t total = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); i++) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

inline MemoryFigures measureMemory() {
    MemoryFigures figures;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters))
        figures.privateUsage = counters.PrivateUsage;
    figures.privatePages = committedPrivatePages();
    figures.heapInUse = heapBytesInUse();
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) figures.handles = handles;
    return figures;
}
