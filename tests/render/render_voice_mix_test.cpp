// The voice stage runs the slots side by side; every slot must come out as
// its own records' ticks would leave it, sample by sample.
#include <cstring>
#include <gtest/gtest.h>

#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render_fixture.h"

namespace {

// Slot by slot with the records' own operations, in slot order; the sum as
// the viola section alone, not paraphonic, would have it.
float referenceViolaMix(EngineState& e) {
    const int32_t mode = e.waveformMode;
    const float offset = e.violinPhaseOffset;
    float viola = 0.0f;
    for (int32_t i = 0; i < e.voiceCount; ++i) {
        if (e.voiceEnv[i].idle()) continue;
        const double phase = voicePhase(e, i);
        float a = 0.0f;
        chooseWaveBands(e, e.voiceOscA, 1.0, mode != 1, i, i + 1);
        chooseWaveBands(e, e.voiceOscB, 2.0, mode != 1, i, i + 1);
        if (mode == 0) {
            a = e.voiceFilters[i].tick(e.voiceOscA[i].tickColumn(e.sineBands, phase));
            e.voiceOscB[i].tickColumn(e.sineBands, 2.0 * phase + offset);
        } else if (mode == 1) {
            a = e.voiceOscA[i].tick(phase);
            e.voiceOscB[i].tick(2.0 * phase + offset);
        } else {
            a = e.voiceOscA[i].tickColumn(e.squaredBands, phase);
            e.voiceOscB[i].tickColumn(e.squaredBands, 2.0 * phase);
        }
        viola += a * e.voiceEnv[i].tick();
    }
    return e.sectionLevel[kLevelViola] * viola * 0.23f;
}

void playMixedVoices(EngineState& e) {
    // Keys run from 24 to 111 in steps of three with velocities 40 to 69. They fall on just four
    // pitch classes, so many slots share a master phase.
    for (int32_t k = 0; k < 30; ++k) handleNote(e, 24 + 3 * k, 40 + k, true);
    for (int32_t k = 0; k < 30; k += 4) handleNote(e, 24 + 3 * k, 0, false);  // releasing
    for (int32_t s : {5, 17, 22}) e.voiceEnv[s].silence();                      // idle gaps
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
    // Compares raw memory, which is stricter than ==: 0.0 and -0.0 differ, while identical NaN
    // patterns match.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TEST(VoiceMix, LanesMatchSlotBySlotTicks) {
    // A negative violin offset comes only from an unclamped "Vlphs" of a
    // restored bank; the wavetable read must stay inside the table.
    // The sine mode runs at 96 kHz too, on columns made for that rate.
    struct Case { int32_t mode; float violinOffset; double rate; } cases[] = {
        {0, 0.37f, 44100.0}, {1, 0.37f, 44100.0}, {2, 0.37f, 44100.0}, {1, -1.7f, 44100.0}, {0, 0.37f, 96000.0},
    };
    for (auto c : cases) {
        const int32_t mode = c.mode;
        RenderRig lanes(c.rate), slots(c.rate);
        for (RenderRig* rig : {&lanes, &slots}) {
            EngineState& e = rig->synth->engine;
            e.waveformMode = mode;
            e.violinPhaseOffset = c.violinOffset;
            for (auto& sw : e.sectionSwitch) sw = 0.0f;
            e.sectionSwitch[kSwitchViola] = 1.0f;
            e.sectionSwitch[kSwitchViolin] = 1.0f;
            e.sectionLevel[kLevelViolin] = 0.0f;  // B runs but adds nothing
            for (auto& env : e.voiceEnv) env.attackTime = 0.002f;
            playMixedVoices(e);
        }
        EngineState& a = lanes.synth->engine;
        EngineState& b = slots.synth->engine;
        for (int32_t n = 0; n < 20000; ++n) {
            advanceMasterPhases(a);
            advanceMasterPhases(b);
            const float got = mixVoices(*lanes.synth, false);
            const float expected = referenceViolaMix(b);
            ASSERT_EQ(got, expected) << "mode " << mode << " sample " << n;
        }
        EXPECT_TRUE(sameBytes(a.voiceFilters, b.voiceFilters)) << mode;
        for (const auto* bank : {&a.voiceOscA, &a.voiceOscB}) {
            const auto& other = bank == &a.voiceOscA ? b.voiceOscA : b.voiceOscB;
            EXPECT_TRUE(sameBytes(bank->storedPhase, other.storedPhase)) << mode;
            EXPECT_TRUE(sameBytes(bank->position, other.position)) << mode;
            EXPECT_TRUE(sameBytes(bank->output, other.output)) << mode;
            EXPECT_TRUE(sameBytes(bank->highpassState, other.highpassState)) << mode;
        }
        for (int32_t i = 0; i < kVoiceSlots; ++i) {
            EXPECT_EQ(a.voiceEnv[i].level, b.voiceEnv[i].level) << i;
            EXPECT_GE(a.voiceOscB.storedPhase[i], 0.0) << i;
            EXPECT_LT(a.voiceOscB.storedPhase[i], 400.0) << i;
        }
    }
}

TEST(VoiceMix, SectionsOffLeaveTheirObjectsStill) {
    RenderRig rig;
    EngineState& e = rig.synth->engine;
    for (auto& sw : e.sectionSwitch) sw = 0.0f;
    e.sectionSwitch[kSwitchViolin] = 1.0f;
    handleNote(e, 60, 100, true);
    const WaveOscBank before = e.voiceOscA;
    const VoiceFilterBank filters = e.voiceFilters;
    for (int32_t n = 0; n < 100; ++n) {
        advanceMasterPhases(e);
        mixVoices(*rig.synth, false);
    }
    EXPECT_TRUE(sameBytes(before.storedPhase, e.voiceOscA.storedPhase));
    EXPECT_TRUE(sameBytes(before.position, e.voiceOscA.position));
    EXPECT_TRUE(sameBytes(before.output, e.voiceOscA.output));
    EXPECT_TRUE(sameBytes(filters, e.voiceFilters));
    // The violins' oscillator, which is on, has run.
    EXPECT_NE(e.voiceOscB.storedPhase[0], 0.0);
    EXPECT_NE(e.voiceOscB.output[0], 0.0f);
}
