#pragma once
// The notes the host started, kept with the host's note ids, so the host
// hears CLAP_EVENT_NOTE_END once a released note's voice has died away.
// One entry per channel and key, as CLAP hosts allocate their voices; a key
// struck again takes the entry over. Fixed room: the audio thread only.
#include <cstdint>

namespace clapshell {

struct TrackedNote {
    int32_t noteId;
    int16_t port;
    int16_t channel;
    int16_t key;
    bool released;
};

class NoteTracker {
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kKeys = 128;

    void struck(int16_t port, int16_t channel, int16_t key, int32_t noteId);
    // A key or (key -1) every key of a channel, or (channel -1) of every channel.
    void released(int16_t channel, int16_t key);
    NoteTracker();
    void forgetAll();
    int32_t size() const { return count; }

    // Hands every released note that no longer sounds to `ended` and forgets it.
    template <typename Sounding, typename Ended>
    void endSilent(Sounding sounding, Ended ended) {
        for (int32_t i = 0; i < count;) {
            const TrackedNote& note = notes[active[i]];
            if (note.released && !sounding(note.key)) {
                ended(note);
                remove(i);
            } else {
                ++i;
            }
        }
    }

private:
    static constexpr int32_t kSlots = kChannels * kKeys;
    static constexpr int32_t kNone = -1;
    static int32_t slotOf(int16_t channel, int16_t key) { return channel * kKeys + key; }
    void remove(int32_t position);

    TrackedNote notes[kSlots] = {};
    int16_t active[kSlots] = {};    // slots in use, in no order
    int16_t positionOf[kSlots] = {};  // where a slot sits in `active`, or kNone
    int32_t count = 0;
};

} // namespace clapshell
