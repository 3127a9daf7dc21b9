#pragma once
// Counts every allocation made through operator new while `counting` is
// set. Replaces the global operators: include it in one file of a test
// program only.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation_counter {

inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* counted(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// Aligned blocks by hand (not every C library has aligned_alloc): the block
// the C library gave sits just before the aligned one.
inline void* countedAligned(std::size_t size, std::align_val_t align) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(align);
    void* raw = std::malloc(size + a + sizeof(void*));
    if (!raw) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* aligned = reinterpret_cast<void*>((start + a - 1) / a * a);
    static_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

inline void freeAligned(void* p) {
    if (p) std::free(static_cast<void**>(p)[-1]);
}

} // namespace allocation_counter

void* operator new(std::size_t size) { return allocation_counter::counted(size); }
void* operator new[](std::size_t size) { return allocation_counter::counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new(std::size_t size, std::align_val_t a) { return allocation_counter::countedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocation_counter::countedAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { allocation_counter::freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { allocation_counter::freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::freeAligned(p); }
