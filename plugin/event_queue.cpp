#include "plugin/event_queue.h"

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kAllNotesOff = 123;

} // namespace

void EventQueue::take(const vst::VstEvents* list) {
    if (!list) return;
    vst::VstEvent* const* slots = list->events;  // hosts allocate past the declared two
    for (int32_t i = 0; i < list->numEvents; ++i) {
        const vst::VstEvent* event = slots[i];
        if (!event || event->type != vst::kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        QueuedMidi queued{midi->deltaFrames,
                          {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                           static_cast<uint8_t>(midi->midiData[2])}};
        if (count == kCapacity) lose(queued.bytes);
        else events[count++] = queued;
    }
}

const QueuedMidi* EventQueue::due(int32_t position) {
    if (next >= count) return nullptr;
    const QueuedMidi& event = events[next];
    // The walk never looks past the first event that is not due.
    if (event.deltaFrames != 0 && position < event.deltaFrames) return nullptr;
    ++next;
    return &event;
}

void EventQueue::keepRest() {
    int32_t kept = 0;
    for (int32_t i = next; i < count; ++i) {
        events[kept] = events[i];
        events[kept++].deltaFrames = 0;
    }
    lostAt = lostAt > next ? lostAt - next : 0;
    count = kept;
    next = 0;
}

void EventQueue::lose(const uint8_t bytes[3]) {
    const uint8_t status = bytes[0] & 0xF0;
    const uint8_t key = bytes[1] & 0x7F;
    const bool noteOff = status == kNoteOff || (status == kNoteOn && (bytes[2] & 0x7F) == 0);
    const bool allOff = status == kControlChange && key == kAllNotesOff;
    if (!noteOff && !allOff) return;
    if (noteOff) lostKeys[key >> 6] |= uint64_t(1) << (key & 63);
    else lostAllOff = 1;
    // A later flood moves the place: released late, a key is never left held.
    lostAt = count;
}
