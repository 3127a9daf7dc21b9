#pragma once
// Note-on and note-off into voice activity, the keyboard split, the sustain
// pedal and the bend wheel, and the operations that silence voices.
#include <cstdint>

#include "engine/engine_state.h"

constexpr int32_t kLowestKey = 12;
constexpr int32_t kHighestKey = 115;
constexpr int32_t kNoKey = -1;
constexpr int32_t kSplitSteps = 8;
constexpr double kVoiceFilterQ = 0.3;

// splitValue of each KSplit step: k / 44 for k = 12, 21, 24, 33, 36, 45, 48, 57.
constexpr float kSplitValues[kSplitSteps] = {
    12.0f / 44.0f, 21.0f / 44.0f, 24.0f / 44.0f, 33.0f / 44.0f,
    36.0f / 44.0f, 45.0f / 44.0f, 48.0f / 44.0f, 57.0f / 44.0f,
};

// The key the polyphonic voices play: key - 12 for 12..96, key - 24 for
// 97..115 (an octave lower than written); kNoKey outside 12..115.
int32_t shiftedKey(int32_t key);

// Keys below this reach the bass voice. The single-precision step value is
// scaled in double precision, so steps 1, 4, 5 and 7 land just below a whole
// number and truncate to 44, 59, 68 and 80.
inline int32_t splitKey(float splitValue) { return static_cast<int32_t>(static_cast<double>(splitValue) * 44.0 + 24.0); }

void handleNote(EngineState& e, int32_t key, int32_t velocity, bool on);
// Ends every note, those the pedal holds too; the pedal stays as it is.
void allNotesOff(EngineState& e);
// allNotesOff with the bass and breath envelopes silent at once; the
// caller clears the voice slots and the effect tails.
void allSoundOff(EngineState& e);

// Down, keys let go keep sounding; up, they end, in key order.
void setSustain(EngineState& e, bool down);

constexpr int32_t kBendCentre = 8192;     // the 14-bit wheel at rest
constexpr int32_t kMaxBendRangeCents = 2400;
// The wheel's 14-bit position (0 to 16383; the centre is exactly in tune,
// the ends exactly the range either way).
void setBend(EngineState& e, int32_t wheel);
// The range the wheel spans either way, 0 to 24 semitones.
void setBendRange(EngineState& e, int32_t cents);
// pitchFactor from the master pitch and the bend in force.
void updatePitch(EngineState& e);

// The engine's part of flushing the voices: every slot silenced and its
// oscillators and filters cleared.
void flushVoiceSlots(EngineState& e);
