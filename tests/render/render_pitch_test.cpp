/*
 * Holds notes, lets the attack pass and compares the measured fundamental with the equal-tempered
 * frequency, then checks that octaves of one pitch class share their phase.
 */
#include <gtest/gtest.h>

#include "engine/master_phase.h"
#include "render_fixture.h"

namespace {

// Single-section voice so the fundamental stands clear of the violin octave.
void violaOnly(SynthEngine& s) {
    for (auto& sw : s.engine.sectionSwitch) sw = 0.0f;
    s.engine.sectionSwitch[kSwitchViola] = 1.0f;
}

}  // namespace

TEST(RenderPitch, KeysSoundAtTheirPitch) {
    struct Case { int key; int mode; double hz; double seconds; } cases[] = {
        {69, 0, 440.0, 1.0}, {69, 1, 440.0, 1.0}, {69, 2, 440.0, 1.0},
        {60, 2, 261.6256, 1.0}, {12, 2, 16.35160, 4.0},
    };
    for (auto c : cases) {
        RenderRig rig;
        violaOnly(*rig.synth);
        rig.synth->engine.waveformMode = c.mode;
        rig.play(c.key);
        // Leaves out the first 0.1 s, well past the 0.005 s attack. Key 12 gets four seconds
        // because at 16.35 Hz one second holds only 16 periods.
        const int32_t settle = 4410;
        rig.render(settle + static_cast<int32_t>(c.seconds * 44100));
        double f = peakFrequency(rig.left, settle, 44100.0, c.hz);
        // A tolerance of 0.1 percent is about 1.7 cents.
        EXPECT_NEAR(f, c.hz, c.hz * 0.001) << "key " << c.key << " mode " << c.mode;
    }
}

TEST(RenderPitch, MasterPitchShiftsEveryVoice) {
    RenderRig rig;
    violaOnly(*rig.synth);
    rig.synth->engine.waveformMode = 2;
    rig.synth->engine.pitchFactor = 1.0594630943593;  // one semitone up
    rig.play(69);
    rig.render(4410 + 44100);
    EXPECT_NEAR(peakFrequency(rig.left, 4410, 44100.0, 466.1638), 466.1638, 0.47);
}

TEST(RenderPitch, OneClassInTwoOctavesIsPhaseLocked) {
    RenderRig rig;
    rig.play(57);
    rig.play(81);
    rig.render(12345);
    const EngineState& e = rig.synth->engine;
    ASSERT_EQ(e.voiceSemitone[0], e.voiceSemitone[1]);
    // Key 81 is 24 semitones above key 57, two octaves, so its phase runs 2 * 2 = 4 times as fast.
    EXPECT_EQ(voicePhase(e, 1), 4.0 * voicePhase(e, 0));
}
