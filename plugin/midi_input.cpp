// MIDI input: the host's event list walked sample by sample, and the
// dispatcher that turns each message into notes, parameters, programs and bend.
#include "engine/note_handling.h"
#include "instrument/controller_map.h"
#include "plugin/vst_synth.h"

#include <bit>
#include <cmath>

namespace {

constexpr int32_t kAllNotesOffController = 123;
constexpr int32_t kFirstChannelModeController = 120;

} // namespace

int32_t VstSynth::processEvents(vst::VstEvents* events) {
    if (isInitialising()) return 1;
    if (staleEvents.exchange(false)) midiQueue.clear();
    midiQueue.take(events);
    return 1;
}

void VstSynth::processDueEvents(int32_t position) {
    for (;;) {
        if (midiQueue.releasesDue()) releaseLostKeys();
        const QueuedMidi* event = midiQueue.due(position);
        if (!event) return;
        dispatchMidiMessage(event->bytes);
    }
}

// Note-offs that did not fit in the queue still end their keys.
void VstSynth::releaseLostKeys() {
    midiQueue.releaseLost(
        [this](int32_t key) {
            const uint8_t off[3] = {0x80, static_cast<uint8_t>(key), 0};
            dispatchMidiMessage(off);
        },
        [this] {
            allNotesOff(engine.engine);
            trackHeldKeys(0xB0, kAllNotesOffController, 0);
        });
}

void VstSynth::dispatchMidiMessage(const uint8_t message[3]) {
    uint8_t status = message[0] & 0xF0;
    int32_t k = message[1] & 0x7F;
    int32_t v = message[2] & 0x7F;
    EngineState& e = engine.engine;
    e.sleeping = 0;
    engine.render.silenceCount = 0.0f;
    trackHeldKeys(status, k, v);
    switch (status) {
    case 0x80: handleNote(e, k, v, false); break;
    case 0x90: handleNote(e, k, v, v != 0); break;
    case 0xB0:
        // Channel-mode messages (hosts send them on stop) are no controller to learn.
        if (editorLink && k < kFirstChannelModeController) editorLink->completeLearn(message);
        for (int32_t i = 0; i < kParameterTableSize; ++i)
            if (controllerMap[i].load(std::memory_order_relaxed) == k) setLearnedParameter(i, static_cast<float>(v) / 127.0f);
        if (k == kAllNotesOffController) allNotesOff(e);
        break;
    case 0xC0: setProgram(k); break;
    case 0xE0: {
        double bend = 2.0 * v / 127.0 - 1.0 + e.masterPitch.load(std::memory_order_relaxed);
        e.pitchFactor.store(std::pow(kSemitoneRatio, bend), std::memory_order_relaxed);
        break;
    }
    default: break;
    }
}

// A learned controller moves the parameter as a control of the editor does:
// the host records the change, so its automation and saved session follow.
void VstSynth::setLearnedParameter(int32_t index, float value) {
    setParameter(index, value);
    hostCall(vst::audioMasterAutomate, index, 0, nullptr, parameterValue(index));
}

void VstSynth::trackHeldKeys(uint8_t status, int32_t key, int32_t velocity) {
    const uint64_t bit = uint64_t(1) << (key & 63);
    uint64_t& word = heldKeys[key >> 6];
    int32_t note = static_cast<int32_t>(publishedNotes.load(std::memory_order_relaxed) & 0xFF);
    if (status == 0x90 && velocity != 0) {
        word |= bit;
        note = key;
    } else if (status == 0x80 || status == 0x90) {
        word &= ~bit;
    } else if (status == 0xB0 && key == kAllNotesOffController) {
        heldKeys[0] = heldKeys[1] = 0;
    } else {
        return;
    }
    int held = std::popcount(heldKeys[0]) + std::popcount(heldKeys[1]);
    if (held == 1) note = heldKeys[0] ? std::countr_zero(heldKeys[0]) : 64 + std::countr_zero(heldKeys[1]);
    uint32_t state = held == 0 ? 0u : (held == 1 ? 1u : 2u);
    publishedNotes.store(state << 8 | static_cast<uint32_t>(note), std::memory_order_relaxed);
}

VstSynth::NoteActivity VstSynth::noteActivity() const {
    uint32_t packed = publishedNotes.load(std::memory_order_relaxed);
    return {static_cast<int32_t>(packed & 0xFF), static_cast<int32_t>(packed >> 8)};
}
