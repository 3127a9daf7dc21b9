#pragma once
// Fixed sizes of the voice engine.
#include <cstdint>

constexpr int32_t kVoiceSlots = 44;
constexpr int32_t kDefaultVoiceCount = 43;
constexpr int32_t kMinVoiceCount = 6;
constexpr int32_t kPitchClasses = 12;
constexpr int32_t kBassSlot = 43;  // the bass voice's pitch class and octave factor
constexpr int32_t kCycleRows = 401;
constexpr int32_t kCycleLength = 400;
constexpr int32_t kNoteColumns = 128;
constexpr int32_t kNoiseTableSize = 33000;
constexpr double kDefaultSampleRate = 44100.0;
