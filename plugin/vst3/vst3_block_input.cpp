#include "plugin/vst3/vst3_block_input.h"

#include "plugin/vst3/vst3_parameters.h"

#include <climits>
#include <cmath>

namespace vst3 {
namespace {

constexpr uint8_t kNoteOffStatus = 0x80;
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kPolyPressureStatus = 0xA0;
constexpr uint8_t kProgramStatus = 0xC0;

uint8_t dataByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 127;
    return uint8_t(std::lround(value * 127.0f));
}

uint8_t channelOf(int16_t channel) { return uint8_t(channel & 0x0F); }

void setMidi(BlockItem& item, uint8_t status, int16_t key, uint8_t value) {
    item.isParameter = false;
    item.bytes[0] = status;
    item.bytes[1] = uint8_t(key & 0x7F);
    item.bytes[2] = value;
}

} // namespace

void BlockInput::begin(const v3_process_data& data) {
    haveFront = false;
    events = data.input_events;
    eventCount = events ? int32_t(v3_cpp_obj(events)->get_event_count(events)) : 0;
    nextEvent = 0;
    queueCount = 0;
    v3_param_changes** changes = data.input_params;
    const int32_t count = changes ? v3_cpp_obj(changes)->get_param_count(changes) : 0;
    for (int32_t i = 0; i < count && queueCount < kMaxQueues; ++i) {
        v3_param_value_queue** queue = v3_cpp_obj(changes)->get_param_data(changes, i);
        if (!queue) continue;
        const v3_param_id id = v3_cpp_obj(queue)->get_param_id(queue);
        if (parameterOf(id).role == ParameterRole::none) continue;
        queues[queueCount++] = {queue, id, 0, v3_cpp_obj(queue)->get_point_count(queue)};
    }
}

// A note as the MIDI message the core plays; false for kinds it has no use for.
bool BlockInput::eventAt(int32_t index, BlockItem& item) {
    v3_event event{};
    if (v3_cpp_obj(events)->get_event(events, index, &event) != V3_OK) return false;
    item.offset = event.sample_offset;
    switch (event.type) {
    case V3_EVENT_NOTE_ON: {
        uint8_t velocity = dataByte(event.note_on.velocity);
        // A struck note, however soft, is no note-off.
        if (velocity == 0 && event.note_on.velocity > 0.0f) velocity = 1;
        setMidi(item, kNoteOnStatus | channelOf(event.note_on.channel), event.note_on.pitch, velocity);
        return true;
    }
    case V3_EVENT_NOTE_OFF:
        setMidi(item, kNoteOffStatus | channelOf(event.note_off.channel), event.note_off.pitch,
                dataByte(event.note_off.velocity));
        return true;
    case V3_EVENT_POLY_PRESSURE:
        setMidi(item, kPolyPressureStatus | channelOf(event.poly_pressure.channel), event.poly_pressure.pitch,
                dataByte(event.poly_pressure.pressure));
        return true;
    default: return false;
    }
}

bool BlockInput::pointAt(Queue& queue, BlockItem& item, int32_t& offset) {
    double value = 0.0;
    if (v3_cpp_obj(queue.queue)->get_point(queue.queue, queue.next, &offset, &value) != V3_OK) return false;
    const ParameterRef ref = parameterOf(queue.id);
    item.offset = offset;
    if (ref.role == ParameterRole::instrument) {
        item.isParameter = true;
        item.index = ref.index;
        item.value = instrumentValue(ref.index, value);
    } else if (ref.role == ParameterRole::program) {
        setMidi(item, kProgramStatus, int16_t(programOf(value)), 0);
    } else {
        item.isParameter = false;
        midiMessageOf(ref.index, value, item.bytes);
    }
    return true;
}

const BlockItem* BlockInput::front() {
    if (haveFront) return &current;
    // Events the core has no use for are passed over.
    BlockItem event{};
    bool haveEvent = false;
    while (nextEvent < eventCount && !haveEvent) haveEvent = eventAt(nextEvent++, event);
    if (haveEvent) --nextEvent;

    int32_t bestQueue = -1, bestOffset = INT32_MAX;
    BlockItem point{};
    for (int32_t q = 0; q < queueCount; ++q) {
        Queue& queue = queues[q];
        BlockItem candidate{};
        int32_t offset = 0;
        while (queue.next < queue.count && !pointAt(queue, candidate, offset)) ++queue.next;
        if (queue.next >= queue.count || offset >= bestOffset) continue;
        bestQueue = q;
        bestOffset = offset;
        point = candidate;
    }
    if (bestQueue >= 0 && (!haveEvent || bestOffset <= event.offset)) {
        ++queues[bestQueue].next;
        current = point;
    } else if (haveEvent) {
        ++nextEvent;
        current = event;
    } else {
        return nullptr;
    }
    haveFront = true;
    return &current;
}

} // namespace vst3
