#pragma once
// Fixed sizes of the voice engine.
#include <cstdint>

constexpr int32_t kVoiceSlots = 44;
constexpr int32_t kDefaultVoiceCount = 43;
constexpr int32_t kMinVoiceCount = 6;
// The voice-count setting's law: int(setting * 38 + 0.5) + 6 voices.
constexpr float kVoiceCountSpan = 38.0f;
// The setting that gives a fresh instance's 43 voices under that law.
constexpr float kDefaultVoiceCountSetting = float(kDefaultVoiceCount - kMinVoiceCount) / kVoiceCountSpan;
static_assert(int32_t(kDefaultVoiceCountSetting * kVoiceCountSpan + 0.5f) + kMinVoiceCount == kDefaultVoiceCount);
constexpr int32_t kPitchClasses = 12;
constexpr int32_t kBassSlot = 43;  // the bass voice's pitch class and octave factor
constexpr int32_t kCycleRows = 401;
constexpr int32_t kCycleLength = 400;
constexpr int32_t kNoteColumns = 128;
constexpr int32_t kNoiseTableSize = 33000;
constexpr double kDefaultSampleRate = 44100.0;
