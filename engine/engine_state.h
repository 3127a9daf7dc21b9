#pragma once
// The voice engine's state: every voice slot's objects, the note lists, the
// tables and the shared filters, allocated once with the engine.
#include <atomic>
#include <cstdint>

#include "engine/band_columns.h"
#include "engine/dc_blocker.h"
#include "engine/engine_sizes.h"
#include "engine/envelope.h"
#include "engine/note_list.h"
#include "engine/one_pole.h"
#include "engine/shape_column_cache.h"
#include "engine/voice_banks.h"
#include "platform/os/random15.h"

// Order of sectionLevel.
constexpr int32_t kLevelViola = 0;
constexpr int32_t kLevelViolin = 1;
constexpr int32_t kLevelBrass = 2;
constexpr int32_t kLevelHorn = 3;
constexpr int32_t kLevelContrabass = 4;
constexpr int32_t kLevelCello = 5;
// Order of sectionSwitch.
constexpr int32_t kSwitchCello = 0;
constexpr int32_t kSwitchContrabass = 1;
constexpr int32_t kSwitchHorn = 2;
constexpr int32_t kSwitchBrass = 3;
constexpr int32_t kSwitchViolin = 4;
constexpr int32_t kSwitchViola = 5;
constexpr int32_t kSectionCount = 6;

// Slots of onePoleBank that shared code uses.
constexpr int32_t kNoiseShapingSlot = 1;
constexpr int32_t kPresenceFilterSlot = 2;
constexpr int32_t kLowCutFilterSlot = 3;
constexpr int32_t kSpringToneFilterSlot = 16;

constexpr float kSwitchThreshold = 0.5f;  // a switch is on above this
constexpr double kSemitoneRatio = 1.0594630943593;  // pitchFactor per semitone of offset
constexpr int32_t kDefaultBendRangeCents = 100;     // the wheel spans a semitone either way
constexpr int32_t kNullRpn = 0x3FFF;                // no registered parameter selected

struct EngineState {
    double engineSampleRate = kDefaultSampleRate;
    float voiceCountSetting = kDefaultVoiceCountSetting;
    int32_t voiceCount = kDefaultVoiceCount;
    float mixFrame[2] = {0.0f, 0.0f};
    uint8_t initialising = 0;
    uint8_t sleeping = 1;

    Envelope voiceEnv[kVoiceSlots];
    NoteList polyNotes;
    OnePole onePoleBank[kVoiceSlots];
    Envelope bassEnv;
    Envelope breathEnv;
    NoteList bassNotes;
    WaveOscBank voiceOscA;
    WaveOscBank voiceOscB;
    DcBlocker dcBlockers[kVoiceSlots];  // 0: cello, 1: contrabass
    VoiceFilterBank voiceFilters;

    // Written by parameter application while the render runs.
    std::atomic<float> sectionLevel[kSectionCount] = {};
    std::atomic<float> sectionSwitch[kSectionCount] = {};

    int32_t noiseIndex = 0;
    float noiseTable[kNoiseTableSize] = {};
    float noiseTableRate = 0.0f;  // the rate the noise was shaped for
    int32_t voiceKeyState[kVoiceSlots] = {};
    std::atomic<float> masterPitch{0.0f};
    std::atomic<double> pitchFactor{1.0};
    std::atomic<float> violinPhaseOffset{0.0f};
    std::atomic<int32_t> waveformMode{0};
    std::atomic<float> splitValue{0.75f};
    float cycleTable[kCycleRows] = {};
    // Band-limited columns of the wavetable's cycle and of the feedback
    // operators' shapes (band_columns.h); each voice reads the column of its
    // pitch. The operators' columns are made for operatorBandsRate and
    // shared with the other engines at that rate (shapeColumns).
    float waveBands[kBandColumns * kCycleRows] = {};
    const float* sineBands = nullptr;
    const float* squaredBands = nullptr;
    double operatorBandsRate = 0.0;
    ShapeColumnHold shapeColumns;
    double masterPhase[kPitchClasses] = {};
    // Each pitch class's factor on its equal-tempered frequency: the tuning
    // in force, 1 in equal temperament. Kept through rebuilds at new rates.
    double pitchClassRatio[kPitchClasses] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    double voiceOctaveFactor[kVoiceSlots] = {};
    int32_t voiceSemitone[kVoiceSlots] = {};
    uint8_t bassPitchChanged = 0;
    float noteFilterFreq = 440.0f;

    // What the player's pedal and wheel hold. Written by the dispatcher on
    // the audio thread; "MasterP" reads the bend under the engine guard.
    uint8_t sustainDown = 0;
    uint64_t sustainedKeys[2] = {0, 0};  // keys let go while the pedal holds them
    double bendWheel = 0.0;              // -1 to 1, 0 at the centre
    int32_t bendRangeCents = kDefaultBendRangeCents;
    int32_t selectedRpn = kNullRpn;      // controller 101 << 7 | controller 100

    os::Random15 random;  // dither and noise table
};

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

inline bool switchOn(float value) { return value > kSwitchThreshold; }
inline bool sectionOn(const EngineState& e, int32_t section) {
    return switchOn(e.sectionSwitch[section].load(std::memory_order_relaxed));
}

// The engine-side steps of initEngine, in their order, at this sample rate.
void buildEngine(EngineState& e, double sampleRate);

// The fixed waveform cycle and the band-limited columns of both table modes.
void buildCycleTables(EngineState& e);
// The feedback operators' columns for the engine's rate, unless already held
// for it (a program change at the same rate keeps them): those another
// engine made for the rate, or made now. Neither locks nor allocates, so a
// change of rate may call it on the audio thread (shape_column_cache.h).
void buildOperatorBands(EngineState& e);
// Band-limited noise through onePoleBank slot 1 at its sample rate, shaped
// as at 44.1 kHz. Allocates: off the audio thread.
void buildNoiseTable(EngineState& e);

// Voice slots that play: 6 to 44 from the normalised setting. The note list
// keeps the slots that still play; the others are silenced and freed.
void setVoiceCount(EngineState& e, float setting);

// Some slot's key is still held (voiceKeyState 1).
bool anyKeyHeld(const EngineState& e);
