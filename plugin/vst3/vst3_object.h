#pragma once
// What every object handed to a VST3 host shares: an interface is a pointer
// to a slot whose first word is the interface's table of functions; the
// slot names the object it belongs to. Reference counts are atomic, and no
// exception leaves through a table's functions.
#include "plugin/vst3/vst3_abi.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>

namespace vst3 {

struct Slot {
    const void* table;
    void* owner;
};

template <class Owner>
Owner& ownerOf(void* self) {
    return *static_cast<Owner*>(static_cast<Slot*>(self)->owner);
}

inline bool sameId(const v3_tuid a, const v3_tuid b) { return v3_tuid_match(a, b); }

class ReferenceCount {
public:
    uint32_t add() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; the caller deletes the object at 0.
    uint32_t release() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> count{1};
};

// A host call's body, with whatever it throws answered as an error.
template <class Call>
v3_result guarded(const char* what, Call&& call) noexcept {
    try {
        return call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Aurivelle: %s failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "Aurivelle: %s failed\n", what);
    }
    return V3_INTERNAL_ERR;
}

template <class Result, class Call>
Result guardedOr(Result fallback, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return fallback;
    }
}

// Releases an interface the host handed over, if any, and forgets it.
template <class Interface>
void release(Interface**& object) {
    if (!object) return;
    Interface** held = object;
    object = nullptr;
    v3_cpp_obj_unref(held);
}

} // namespace vst3
