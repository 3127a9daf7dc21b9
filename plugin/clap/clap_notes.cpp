#include "plugin/clap/clap_notes.h"

namespace clapshell {

NoteTracker::NoteTracker() {
    for (int16_t& p : positionOf) p = kNone;
}

void NoteTracker::forgetAll() {
    for (int32_t i = 0; i < count; ++i) positionOf[active[i]] = kNone;
    count = 0;
}

void NoteTracker::struck(int16_t port, int16_t channel, int16_t key, int32_t noteId) {
    if (channel < 0 || channel >= kChannels || key < 0 || key >= kKeys) return;
    const int32_t slot = slotOf(channel, key);
    notes[slot] = {noteId, port, channel, key, false};
    if (positionOf[slot] == kNone) {
        positionOf[slot] = int16_t(count);
        active[count++] = int16_t(slot);
    }
}

void NoteTracker::released(int16_t channel, int16_t key) {
    for (int32_t i = 0; i < count; ++i) {
        TrackedNote& note = notes[active[i]];
        if ((channel < 0 || note.channel == channel) && (key < 0 || note.key == key)) note.released = true;
    }
}

void NoteTracker::remove(int32_t position) {
    const int16_t slot = active[position];
    const int16_t last = active[--count];
    active[position] = last;
    positionOf[last] = int16_t(position);
    positionOf[slot] = kNone;
}

} // namespace clapshell
