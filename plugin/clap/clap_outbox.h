#pragma once
// The editor's edits on their way to the host: the main thread posts them,
// and the next process or flush call (on whichever thread the host runs it)
// hands them to the host as parameter events. One writer, one reader,
// fixed room, no locks, so the audio thread never waits or allocates.
#include <atomic>
#include <cstdint>

namespace clapshell {

enum class EditKind : uint8_t { gestureBegin, value, gestureEnd };

struct Edit {
    EditKind kind;
    int32_t index;
    double value;  // the host's value (a step number for a stepped parameter)
};

class Outbox {
public:
    static constexpr uint32_t kRoom = 1024;

    // [main] False when full: the edit is dropped (the host still reads the
    // value itself whenever it asks).
    bool post(const Edit& edit) {
        const uint32_t at = tail.load(std::memory_order_relaxed);
        if (at - head.load(std::memory_order_acquire) == kRoom) return false;
        slots[at % kRoom] = edit;
        tail.store(at + 1, std::memory_order_release);
        return true;
    }
    // [process or flush] The oldest edit, or false when there is none.
    bool take(Edit& edit) {
        const uint32_t at = head.load(std::memory_order_relaxed);
        if (at == tail.load(std::memory_order_acquire)) return false;
        edit = slots[at % kRoom];
        head.store(at + 1, std::memory_order_release);
        return true;
    }

private:
    Edit slots[kRoom] = {};
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
};

} // namespace clapshell
