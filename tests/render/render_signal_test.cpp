/*
 * Examines rendered samples and the bass voice's state over longer passages. The first test turns
 * on the sections and effects together and scans both channels for values that are not finite or
 * are denormal. The other two play keys below the split: one measures the bass pitch, the other
 * follows the fade that covers a change of bass note, one sample at a time because a whole block
 * would hide its lowest point.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace {

// Everything on: all sections, the bass voice, chorus, phaser with its
// pre-filter and four stages, reverb with the spring path.
void everythingOn(RenderRig& rig, int32_t mode) {
    SynthEngine& s = *rig.synth;
    for (auto& sw : s.engine.sectionSwitch) sw = 1.0f;
    s.engine.waveformMode = mode;
    s.engine.violinPhaseOffset = 0.25f;
    s.render.outputVolume = 1.0f;
    s.effects.chorus.setOn(1.0f);
    s.effects.chorus.setDepthSlow(0.612f);
    s.effects.chorus.setDepthFast(0.234f);
    s.effects.chorus.setWidth(0.524f);
    s.effects.chorus.setSpread(0.792f);
    s.effects.chorus.setDryAdd(0.46f);
    s.effects.phaserOn = 1.0f;
    // Set in the host's table as well as applied to the engine, so that the two agree.
    rig.host.values[kParamStages] = 0.8f;
    applyPhaserStages(s.effects, 0.8f, 44100.0);
    s.effects.phaserOn = 1.0f;
    applyReverbSwitch(s.effects, 1.0f, 44100.0);
    applySpring(s.effects, 0.5f, 0.864f, 0.5f, 0.236f);
    applyReverbMix(s.effects, 0.864f);
    rig.host.values[kParamHP] = 0.005f;  // the body filter too
}

// Exact zero passes, being a class of its own; only nonzero values below about 1.18e-38 count as
// subnormal.
bool clean(float v) { return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL; }

}  // namespace

TEST(RenderSignal, NoNanInfinityOrDenormalInAnyMode) {
    for (int32_t mode = 0; mode < 3; ++mode) {
        RenderRig rig;
        everythingOn(rig, mode);
        // Chords across the keyboard with the bass, held and released, then the tails.
        const int32_t keys[] = {12, 24, 36, 40, 43, 55, 60, 64, 67, 72, 84, 96, 97, 108, 115};
        for (int32_t k : keys) rig.play(k, 30 + k);
        rig.render(3 * 44100);
        for (int32_t k : keys) rig.lift(k);
        rig.render(44100);
        rig.play(40, 127);
        rig.play(45, 127);
        rig.render(22050);
        // Key 45 goes first while 40 is still held, so the bass loses one of two keys before it is
        // released.
        rig.lift(45);
        rig.render(22050);
        rig.lift(40);
        rig.render(6 * 44100);
        float peak = 0.0f;
        for (size_t i = 0; i < rig.left.size(); ++i) {
            ASSERT_TRUE(clean(rig.left[i]) && clean(rig.right[i])) << "mode " << mode << " sample " << i;
            peak = std::fmax(peak, std::fabs(rig.left[i]));
        }
        // Silence would pass the scan above, so some real output is required too.
        EXPECT_GT(peak, 0.05f) << mode;
        EXPECT_LT(peak, 4.0f * 4.0f) << mode;
    }
}

TEST(RenderSignal, BassVoiceBelowTheSplit) {
    RenderRig rig;
    SynthEngine& s = *rig.synth;
    // With the other sections off, a component at 110 Hz can only come from the bass.
    for (auto& sw : s.engine.sectionSwitch) sw = 0.0f;
    s.engine.sectionSwitch[kSwitchCello] = 1.0f;
    rig.play(45);  // A2, 110 Hz, below split key 57
    rig.render(4410 + 44100);
    ASSERT_FALSE(s.engine.bassEnv.idle());
    EXPECT_NEAR(peakFrequency(rig.left, 4410, 44100.0, 110.0), 110.0, 0.11);
}

TEST(RenderSignal, BassPitchChangeFadesDownAndUp) {
    RenderRig rig;
    SynthEngine& s = *rig.synth;
    s.engine.sectionSwitch[kSwitchCello] = 1.0f;
    rig.play(40);
    rig.render(1024);  // the first note fades in too
    // The fade must be at rest before the second key, or the count below would include part of the
    // first.
    ASSERT_EQ(s.render.bassFadeLevel, 1.0f);
    ASSERT_EQ(s.engine.bassPitchChanged, 0);
    rig.play(43);
    float lowest = 1.0f;
    int32_t samples = 0;
    do {
        rig.render(1, 1);
        lowest = std::fmin(lowest, s.render.bassFadeLevel);
        // The limit of 1000 ends the loop if the flag never clears, and the count check then
        // fails.
        ++samples;
    } while (s.engine.bassPitchChanged && samples < 1000);
    EXPECT_LT(lowest, 0.011f) << "the turn: down to the floor and up again in one sample";
    // About 200 samples is 4.5 ms at 44100 Hz for the whole way down and up.
    EXPECT_NEAR(samples, 200, 2);
    EXPECT_EQ(s.render.bassFadeLevel, 1.0f);
    EXPECT_EQ(s.render.bassFadeDone, 1);
}
