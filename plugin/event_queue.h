#pragma once
// The MIDI events of the blocks to come, copied out of the host's lists (a
// list is valid only during its own cycle). A block that is given up keeps
// its events: they become due at the first sample of the next block that
// renders. Fixed capacity, so the audio thread never allocates; a note-off
// that does not fit is remembered per key and released where it would have
// come, after every event kept before it, so no key is left held.
#include "platform/vst/aeffect.h"

#include <climits>
#include <cstdint>

struct QueuedMidi {
    int32_t deltaFrames;
    uint8_t bytes[3];
};

class EventQueue {
public:
    static constexpr int32_t kCapacity = 4096;

    // Appends the list's MIDI events; other event types are never dispatched.
    void take(const vst::VstEvents* list);
    // The next event due at this 1-based position, or none.
    const QueuedMidi* due(int32_t position);
    // The first position from `position` on at which `due` or a lost
    // release may have something; INT32_MAX when nothing is queued.
    int32_t nextDuePosition(int32_t position) const {
        if (releasesDue()) return position;
        if (next >= count) return INT32_MAX;
        const int32_t at = events[next].deltaFrames;
        return at > position ? at : position;
    }
    // Block end, or the block given up: what was not dispatched is due at the
    // first sample of the next block, in its order.
    void keepRest();
    // Everything queued or remembered is forgotten.
    void clear() {
        count = next = lostAt = 0;
        lostKeys[0] = lostKeys[1] = 0;
        lostAllOff = 0;
    }

    // Keys whose note-off did not fit, and whether an all-notes-off did not:
    // due once the walk reaches the place they were lost at.
    bool releasesDue() const { return next >= lostAt && (lostKeys[0] | lostKeys[1] | lostAllOff) != 0; }
    template <typename Release, typename ReleaseAll>
    void releaseLost(Release release, ReleaseAll releaseAll) {
        if (lostAllOff) releaseAll();
        for (int32_t key = 0; key < 128; ++key)
            if (lostKeys[key >> 6] >> (key & 63) & 1) release(key);
        lostKeys[0] = lostKeys[1] = 0;
        lostAllOff = 0;
    }

private:
    void lose(const uint8_t bytes[3]);

    QueuedMidi events[kCapacity];
    int32_t count = 0;
    int32_t next = 0;
    uint64_t lostKeys[2] = {0, 0};
    uint8_t lostAllOff = 0;
    int32_t lostAt = 0;  // index of the event the lost releases come before
};
