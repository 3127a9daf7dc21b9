#include <cmath>
#include <vector>

#include "engine/engine_state.h"
#include "engine/note_freq_table.h"

namespace {

constexpr float kSlotFilterHz = 800.0f;
constexpr float kSpringToneHz = 2900.0f;
constexpr float kLowCutHz = 326.0f;
constexpr float kPresenceRatio = 0.1360544f;  // the corner at 44.1 kHz as a fraction of it: 6000 Hz
constexpr double kVoiceReleaseSeconds = 0.415;
constexpr double kBassReleaseSeconds = 1.015;
constexpr float kBassAttackSeconds = 0.1f;
constexpr float kVoiceLevelScale = -0.5f;
constexpr double kSlotFilterQ = 0.3;

constexpr int32_t kNoiseScratch = 44000;
constexpr float kNoiseScale = 0.32f;
constexpr int32_t kNoiseFirstRow = 41000;  // the table runs backwards from here
constexpr float kNoiseFloor = 1e-19f;

std::array<float, kNoteColumns> makeNoteFreqTable() {
    std::array<float, kNoteColumns> f{};
    for (int32_t n = 0; n < kNoteColumns; ++n)
        f[n] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
    return f;
}

// The release multiplier the engine starts with, fixed at 44100 Hz.
float startReleaseMultiplier(double seconds) {
    return static_cast<float>(1.0 - 1.0 / (44100.0 * seconds));
}

void buildVoiceSlot(EngineState& e, int32_t i, double rate) {
    Envelope& env = e.voiceEnv[i];
    env = Envelope{};
    env.attackTime = 0.0f;
    env.decayTime = 0.0f;
    env.sustainLevel = 1.0f;
    env.releaseMultiplier = startReleaseMultiplier(kVoiceReleaseSeconds);
    env.release();
    env.sampleRate = rate;
    env.recompute();

    OnePole& filter = e.onePoleBank[i];
    filter = OnePole{};
    filter.sampleRate = 44100.0f;
    filter.setCutoff(kSlotFilterHz);
    filter.sampleRate = static_cast<float>(rate);  // the coefficient stays for 44100

    e.voiceKeyState[i] = -1;
    e.dcBlockers[i].reset(rate);

    env.levelScaleAmount = kVoiceLevelScale;
    env.recompute();

    e.voiceFilters[i].design(e.noteFilterFreq, rate, kSlotFilterQ, kVoiceFilterHighPass);
}

void buildBassEnvelope(Envelope& env, double rate) {
    env = Envelope{};
    env.attackTime = kBassAttackSeconds;
    env.decayTime = 0.0f;
    env.sustainLevel = 1.0f;
    env.releaseMultiplier = startReleaseMultiplier(kBassReleaseSeconds);
    env.release();
    env.sampleRate = rate;
    env.recompute();
}

// Built at a low rate the 4500 and 3500 Hz passes lie near or above half
// the rate; their coefficients bend towards 1 (a low-pass that passes
// everything) instead of passing 2, where the filter diverges. Up to the
// knee, which the cutoffs reach only below about 32 kHz, they are as designed.
constexpr float kNoiseShapingKnee = 0.7f;
constexpr float kNoiseShapingLimit = 1.0f;

// Filtering value x through F: its tick plus the offset it took away.
// The coefficient as designed at 44.1 kHz, its pole kept at other rates.
float shapeNoise(OnePole& f, float cutoff, float x) {
    const float designed = softLimitCoefficient(kOnePoleTwoPi * cutoff / kOnePoleReferenceRate, kNoiseShapingKnee,
                                                kNoiseShapingLimit);
    f.coefficient = matchedCoefficient(designed, f.sampleRate);
    return f.tick(x) + kOnePoleOffset;
}

}  // namespace

const std::array<float, kNoteColumns> noteFreqTable = makeNoteFreqTable();

void buildEngine(EngineState& e, double rate) {
    e.initialising = 1;
    e.engineSampleRate = rate;
    e.voiceCount = kDefaultVoiceCount;
    e.voiceCountSetting = kDefaultVoiceCountSetting;
    e.sleeping = 1;

    e.polyNotes.setCapacity(e.voiceCount);
    e.mixFrame[0] = 0.0f;
    e.mixFrame[1] = 0.0f;
    e.noteFilterFreq = 440.0f;

    for (int32_t i = 0; i < kVoiceSlots; ++i) buildVoiceSlot(e, i, rate);

    buildCycleTables(e);

    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        for (WaveOscBank* bank : {&e.voiceOscA, &e.voiceOscB}) {
            WaveOscBank::Slot osc = (*bank)[i];
            osc.table = e.waveBands;
            osc.cycleLength = kCycleLength;
            osc.position = 0.0f;
            osc.output = 0.0f;
            osc.storedPhase = 0.0;
            osc.column = 0;
            // Until a pitch chooses its column, the whole cycle.
            osc.band = (kBandColumns - 1) * kCycleRows;
            osc.highpassState = 0.0f;
            osc.sampleRate = static_cast<float>(rate);
        }
    }

    e.onePoleBank[kSpringToneFilterSlot].setCutoff(kSpringToneHz);

    buildNoiseTable(e);

    e.initialising = 0;
    e.noiseIndex = 0;
    e.onePoleBank[kLowCutFilterSlot].setCutoff(kLowCutHz);
    e.onePoleBank[kPresenceFilterSlot].setCutoff(kPresenceRatio * kOnePoleReferenceRate);
    e.masterPitch = 0.0f;

    buildBassEnvelope(e.bassEnv, rate);
    buildBassEnvelope(e.breathEnv, rate);
    e.bassNotes.setCapacity(1);

    for (auto& p : e.masterPhase) p = 0.0;
    for (auto& f : e.voiceOctaveFactor) f = 0.0;
    for (auto& s : e.voiceSemitone) s = 0;
    e.pitchFactor = 1.0;
    e.bassPitchChanged = 0;
}

void buildNoiseTable(EngineState& e) {
    OnePole& f = e.onePoleBank[kNoiseShapingSlot];
    e.noiseTableRate = f.sampleRate;
    for (auto& v : e.noiseTable) v = 0.0f;
    std::vector<float> buffer(kNoiseScratch, 0.0f);

    // White noise spreads its power over the whole band: scaled with the
    // band's width, its level per hertz, and so the breath's, stays as at 44.1 kHz.
    const float scale = f.sampleRate == kOnePoleReferenceRate
                            ? kNoiseScale
                            : static_cast<float>(kNoiseScale * std::sqrt(f.sampleRate / kOnePoleReferenceRate));
    for (auto& v : buffer)
        v = (static_cast<float>(e.random.next()) / 32768.0f - 0.5f) * scale;
    for (int32_t i = 0; i < kNoiseScratch; ++i) buffer[i] = shapeNoise(f, 4500.0f, buffer[i]);
    for (int32_t i = 0; i < kNoiseScratch; ++i) buffer[i] = buffer[i] - shapeNoise(f, 630.0f, buffer[i]);
    for (int32_t i = kNoiseScratch - 1; i >= 0; --i) buffer[i] = shapeNoise(f, 3500.0f, buffer[i]);
    for (int32_t i = kNoiseScratch - 1; i >= 0; --i) buffer[i] = buffer[i] - shapeNoise(f, 250.0f, buffer[i]);

    for (int32_t k = 0; k < kNoiseTableSize; ++k) {
        float v = buffer[kNoiseFirstRow - k];
        if (std::fabs(v) < kNoiseFloor) v = 0.0f;
        else if (v < -1.0f) v = -1.0f;
        else if (v > 1.0f) v = 1.0f;
        e.noiseTable[k] = v;
    }
}

void setVoiceCount(EngineState& e, float setting) {
    e.voiceCountSetting = setting;
    // Settings outside 0..1 are held to the 6..44 slots the engine has.
    float v = setting > 1.0f ? 1.0f : (setting >= 0.0f ? setting : 0.0f);
    int32_t count = static_cast<int32_t>(v * kVoiceCountSpan + 0.5f) + kMinVoiceCount;
    e.voiceCount = count;
    if (count == e.polyNotes.capacity) return;
    // Slots that stop playing are silenced and let go of their keys: their
    // note-offs would find no slot, and the voices would sound again, held
    // for good, once the count rose. The slots below keep their keys, so
    // held notes still end at their note-offs.
    int32_t heldDropped = 0;
    for (int32_t i = count; i < kVoiceSlots; ++i) {
        if (i < e.polyNotes.capacity && e.voiceKeyState[i] == 1) ++heldDropped;
        e.voiceEnv[i].silence();
        e.voiceKeyState[i] = -1;
    }
    e.polyNotes.resize(count, heldDropped);
    if (!anyKeyHeld(e)) e.breathEnv.release();
}
