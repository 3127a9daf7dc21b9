#include "engine/note_handling.h"

#include "engine/note_freq_table.h"

namespace {

constexpr int32_t kBreathVelocity = 100;
constexpr int32_t kBreathScaleKey = 60;
constexpr int32_t kBassScaleKey = 60;
constexpr int32_t kNoteFilterOffset = 24;  // noteFreqTable index of an octave above

void setSlotPitch(EngineState& e, int32_t slot, int32_t key) {
    e.voiceOctaveFactor[slot] = static_cast<double>(1 << (key / 12));
    e.voiceSemitone[slot] = key % 12;
}

void polyNoteOn(EngineState& e, int32_t c, int32_t velocity) {
    const int32_t d = e.polyNotes.allocate(c, velocity, e.voiceEnv);
    // A re-struck key keeps the velocity stored when its slot was taken.
    e.voiceEnv[d].trigger(velocity, e.polyNotes.velocity[d]);
    e.breathEnv.trigger(kBreathVelocity, kBreathScaleKey);
    e.voiceKeyState[d] = 1;
    e.voiceOscA[d].noteOn(c);
    e.voiceOscB[d].noteOn(c);
    setSlotPitch(e, d, c);
    e.noteFilterFreq = noteFreqTable[c + kNoteFilterOffset];
    e.voiceFilters[d].design(e.noteFilterFreq, e.engineSampleRate, kVoiceFilterQ, kVoiceFilterHighPass);
}

void polyNoteOff(EngineState& e, int32_t c) {
    const int32_t d = e.polyNotes.releaseKey(c);
    if (d == kNoSlot) return;
    e.voiceKeyState[d] = -1;
    if (!anyKeyHeld(e)) e.breathEnv.release();
    e.voiceEnv[d].release();
}

void bassNoteOn(EngineState& e, int32_t key, int32_t velocity) {
    // Only a key on an empty stack starts the envelope: the others play legato.
    if (e.bassNotes.allocate(key, velocity, &e.bassEnv) != kNoSlot)
        e.bassEnv.trigger(e.bassNotes.velocity[0], kBassScaleKey);
    setSlotPitch(e, kBassSlot, key);
    e.bassPitchChanged = 1;
}

void bassNoteOff(EngineState& e, int32_t key) {
    if (e.bassNotes.releaseKey(key) == 0) {
        e.bassEnv.release();
        return;
    }
    setSlotPitch(e, kBassSlot, e.bassNotes.topKey());
    e.bassPitchChanged = 1;
}

}  // namespace

bool anyKeyHeld(const EngineState& e) {
    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        if (e.voiceKeyState[i] == 1) return true;
    }
    return false;
}

int32_t shiftedKey(int32_t key) {
    if (key < kLowestKey || key > kHighestKey) return kNoKey;
    return key <= 96 ? key - 12 : key - 24;
}

void handleNote(EngineState& e, int32_t key, int32_t velocity, bool on) {
    const int32_t c = shiftedKey(key);
    if (c == kNoKey) return;
    e.sleeping = 0;
    if (on) polyNoteOn(e, c, velocity);
    else polyNoteOff(e, c);

    const bool bassOn = sectionOn(e, kSwitchContrabass) || sectionOn(e, kSwitchCello);
    const bool reachesBass = bassOn && key < splitKey(e.splitValue.load(std::memory_order_relaxed));
    if (on) {
        if (reachesBass) bassNoteOn(e, key, velocity);
    } else if (reachesBass || e.bassNotes.holds(key)) {
        // A key the bass voice holds is let go even while both bass
        // sections are off; else it would drone when one comes back on.
        bassNoteOff(e, key);
    }
}

void allNotesOff(EngineState& e) {
    for (auto& env : e.voiceEnv) env.release();
    e.bassEnv.release();
    e.breathEnv.release();
    e.polyNotes.clear();
    e.bassNotes.clear();
}

void flushVoiceSlots(EngineState& e) {
    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        e.voiceEnv[i].release();
        e.voiceEnv[i].silence();
        e.voiceOpA[i].resetOperator(e.engineSampleRate);
        e.voiceOpB[i].resetOperator(e.engineSampleRate);
        e.voiceOscA[i].clearState();
        e.voiceOscB[i].clearState();
        e.voiceFilters[i].clearState();
        e.onePoleBank[i].state = 0.0f;
    }
    e.bassOpCello.resetOperator(e.engineSampleRate);
    e.bassOpContrabass.resetOperator(e.engineSampleRate);
    e.mixFrame[0] = 0.0f;
    e.mixFrame[1] = 0.0f;
}
