#include "engine/note_handling.h"

#include "engine/note_freq_table.h"

#include <cmath>

namespace {

constexpr int32_t kBreathVelocity = 100;
constexpr int32_t kBreathScaleKey = 60;
constexpr int32_t kBassScaleKey = 60;
constexpr int32_t kNoteFilterOffset = 24;  // noteFreqTable index of an octave above

void setSlotPitch(EngineState& e, int32_t slot, int32_t key) {
    // Splits the key into a power of two for its octave and a semitone within it: key 69 gives 32
    // and 9.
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
    // Key 60 arrives here as 48 and reads entry 72. c is at most 91, so the index never passes
    // 115.
    e.noteFilterFreq = noteFreqTable[c + kNoteFilterOffset];
    e.voiceFilters[d].design(e.noteFilterFreq, e.engineSampleRate, kVoiceFilterQ, kVoiceFilterHighPass);
}

void polyNoteOff(EngineState& e, int32_t c) {
    const int32_t d = e.polyNotes.releaseKey(c);
    if (d == kNoSlot) return;
    // Set before anyKeyHeld looks; otherwise this slot would still count as held and the breath
    // envelope would not be released.
    e.voiceKeyState[d] = -1;
    if (!anyKeyHeld(e)) e.breathEnv.release();
    e.voiceEnv[d].release();
}

void bassNoteOn(EngineState& e, int32_t key, int32_t velocity) {
    // A key struck again (the pedal held it) moves to the top instead of
    // standing twice on the stack, where its note-off would leave it droning.
    const int32_t sounding = e.bassNotes.topKey();
    if (e.bassNotes.holds(key)) e.bassNotes.releaseKey(key);
    // Only a key on an empty stack starts the envelope: the others play legato.
    if (e.bassNotes.allocate(key, velocity, &e.bassEnv) != kNoSlot)
        e.bassEnv.trigger(e.bassNotes.velocity[0], kBassScaleKey);
    if (key == sounding) return;
    setSlotPitch(e, kBassSlot, key);
    e.bassPitchChanged = 1;
}

void bassNoteOff(EngineState& e, int32_t key) {
    const int32_t sounding = e.bassNotes.topKey();
    if (e.bassNotes.releaseKey(key) == 0) {
        e.bassEnv.release();
        return;
    }
    // A key let go below the top leaves the pitch, and so the fade, alone.
    if (e.bassNotes.topKey() == sounding) return;
    setSlotPitch(e, kBassSlot, e.bassNotes.topKey());
    e.bassPitchChanged = 1;
}

bool keyBit(const uint64_t keys[2], int32_t key) { return (keys[key >> 6] >> (key & 63) & 1) != 0; }

void setKeyBit(uint64_t keys[2], int32_t key, bool on) {
    const uint64_t bit = uint64_t(1) << (key & 63);
    if (on) keys[key >> 6] |= bit;
    else keys[key >> 6] &= ~bit;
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
    // 96 becomes 84 but 97 becomes 73, so the highest result is 91, from key 115.
    return key <= 96 ? key - 12 : key - 24;
}

void handleNote(EngineState& e, int32_t key, int32_t velocity, bool on) {
    const int32_t c = shiftedKey(key);
    if (c == kNoKey) return;
    e.sleeping = 0;
    if (!on && e.sustainDown) {
        // The pedal holds the key until it lifts.
        setKeyBit(e.sustainedKeys, key, true);
        e.polyNotes.sustain(c);
        return;
    }
    if (on) setKeyBit(e.sustainedKeys, key, false);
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
    e.sustainedKeys[0] = e.sustainedKeys[1] = 0;
}

void allSoundOff(EngineState& e) {
    allNotesOff(e);
    e.bassEnv.silence();
    e.breathEnv.silence();
}

void setSustain(EngineState& e, bool down) {
    if (down || !e.sustainDown) {
        e.sustainDown = down ? 1 : 0;
        return;
    }
    e.sustainDown = 0;
    const uint64_t held[2] = {e.sustainedKeys[0], e.sustainedKeys[1]};
    e.sustainedKeys[0] = e.sustainedKeys[1] = 0;
    for (int32_t key = 0; key < kNoteListSize; ++key)
        if (keyBit(held, key)) handleNote(e, key, 0, false);
}

void setBend(EngineState& e, int32_t wheel) {
    // The centre divides the 14 bits unevenly: each half reaches its end exactly.
    const int32_t fromCentre = wheel - kBendCentre;
    const double span = fromCentre < 0 ? kBendCentre : kBendCentre - 1;
    e.bendWheel = fromCentre / span;
    updatePitch(e);
}

void setBendRange(EngineState& e, int32_t cents) {
    e.bendRangeCents = cents < 0 ? 0 : (cents > kMaxBendRangeCents ? kMaxBendRangeCents : cents);
    updatePitch(e);
}

void updatePitch(EngineState& e) {
    const double bend = e.bendWheel * e.bendRangeCents / 100.0;
    const double semitones = e.masterPitch.load(std::memory_order_relaxed) + bend;
    e.pitchFactor.store(std::pow(kSemitoneRatio, semitones), std::memory_order_relaxed);
}

void flushVoiceSlots(EngineState& e) {
    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        e.voiceEnv[i].release();
        e.voiceEnv[i].silence();
        e.voiceOscA[i].clearState();
        e.voiceOscB[i].clearState();
        e.voiceFilters[i].clearState();
        e.onePoleBank[i].state = 0.0f;
    }
    e.mixFrame[0] = 0.0f;
    e.mixFrame[1] = 0.0f;
}
