/*
 * Renders short passages through a test rig and checks what reaches the two outputs and what the
 * engine keeps afterwards. Notes are queued on the rig's host and take effect while a block is
 * rendered. Output is appended to the left and right buffers, so a test clears them or starts at
 * an offset to see the newest part. The limiter and the voice mix are called directly, on state
 * set by hand.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render_fixture.h"

namespace {

bool allZero(const std::vector<float>& v, size_t from = 0) {
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0.0f) return false;
    return true;
}

float peakOf(const std::vector<float>& v, size_t from = 0) {
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i) m = std::fmax(m, std::fabs(v[i]));
    return m;
}

}  // namespace

TEST(RenderBlock, AsleepAfterConstruction) {
    RenderRig rig;
    EXPECT_EQ(rig.synth->engine.sleeping, 1);
    rig.render(4096);
    EXPECT_TRUE(allZero(rig.left));
    EXPECT_TRUE(allZero(rig.right));
}

TEST(RenderBlock, EmptyBlockWritesNothingAndEmptiesTheEvents) {
    RenderRig rig;
    float left[4] = {7.0f, 7.0f, 7.0f, 7.0f}, right[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    float* out[2] = {left, right};
    rig.play(60);
    // A block of zero or negative length has to leave the markers of 7 alone, yet still end the
    // events: the queued note is dropped and its voice stays idle.
    for (int32_t frames : {0, -5}) {
        rig.synth->renderBlock(rig.host, out, frames);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(left[i] + right[i], 14.0f);
    }
    EXPECT_EQ(rig.host.eventsDoneCalls, 2);
    EXPECT_EQ(rig.host.pendingCount, 0);
    EXPECT_TRUE(rig.synth->engine.voiceEnv[0].idle());
}

TEST(RenderBlock, LoadingProgramGivesSilence) {
    RenderRig rig;
    rig.play(60);
    rig.render(2048);
    ASSERT_GT(peakOf(rig.left), 0.0f);
    rig.host.loading = true;
    rig.left.clear();
    rig.right.clear();
    rig.render(1024);
    EXPECT_TRUE(allZero(rig.left));
    EXPECT_TRUE(allZero(rig.right));
}

TEST(RenderBlock, NoteWakesTheEngineAtItsPosition) {
    RenderRig rig;
    // Positions count from 1, so a note at 100 first affects index 99, and the 99 samples before
    // it must be exactly zero.
    rig.host.note(100, 60, 100, true);
    rig.render(512);
    EXPECT_EQ(rig.synth->engine.sleeping, 0);
    for (int i = 0; i < 99; ++i) ASSERT_EQ(rig.left[i], 0.0f) << i;
    EXPECT_GT(peakOf(rig.left, 99), 0.0f);
}

TEST(RenderBlock, ChorusOffRightIsHalfTheLeft) {
    RenderRig rig;
    rig.play(60);
    rig.play(67);
    rig.render(8192);
    // Without this, two silent channels would pass the comparison below.
    ASSERT_GT(peakOf(rig.left), 0.01f);
    for (size_t i = 0; i < rig.left.size(); ++i) ASSERT_EQ(rig.right[i], 0.5f * rig.left[i]) << i;
}

// The new rate is picked up only by a block that the engine enters awake. The first two blocks
// both begin asleep, so the call comes with the third.
TEST(RenderBlock, SampleRateChangePickedUpWhenAwake) {
    RenderRig rig;
    rig.host.rate = 48000.0f;
    rig.render(512);
    EXPECT_EQ(rig.host.sampleRateCalls, 0) << "asleep";
    rig.play(60);
    rig.render(512);
    EXPECT_EQ(rig.host.sampleRateCalls, 0) << "the note wakes the engine inside the block";
    rig.render(512);
    EXPECT_EQ(rig.host.sampleRateCalls, 1);
}

TEST(RenderBlock, SectionsOffStillPlayBreathNoise) {
    RenderRig rig;
    for (auto& s : rig.synth->engine.sectionSwitch) s = 0.0f;
    rig.play(60);
    rig.render(22050);
    const float counted = rig.synth->render.silenceCount;  // the first samples before the output rises
    rig.render(22050);
    EXPECT_GT(peakOf(rig.left, 22050), 1e-4f);
    EXPECT_EQ(rig.synth->render.silenceCount, counted) << "a held voice counts as active";
}

TEST(RenderSleep, FallsAsleepAfterSilence) {
    RenderRig rig;
    rig.play(60);
    rig.render(4410);
    rig.lift(60);
    const EngineState& e = rig.synth->engine;
    int32_t idleAt = -1, asleepAt = -1;
    // Steps of 64 samples fix each moment only to within a step, hence the 128 samples to spare in
    // the limits below.
    for (int32_t n = 0; n < 10 * 44100 && asleepAt < 0; n += 64) {
        rig.render(64, 64);
        bool voices = !e.breathEnv.idle();
        for (const auto& env : e.voiceEnv) voices = voices || !env.idle();
        if (idleAt < 0 && !voices) idleAt = n;
        if (e.sleeping) asleepAt = n;
    }
    ASSERT_GE(idleAt, 0);
    ASSERT_GE(asleepAt, 0);
    // Two counts per sample once the output is silent too: 2 s at the soonest, 4 s at the latest;
    // the output may fall silent during the release's last fall, up to its
    // longest, before the voice goes idle.
    EXPECT_GE(asleepAt - idleAt, 2 * 44100 - 128 - static_cast<int32_t>(kReleaseTailLongest * 44100.0f));
    EXPECT_LE(asleepAt - idleAt, 4 * 44100 + 128);
    // Asleep: zeros out.
    rig.left.clear();
    rig.right.clear();
    rig.render(1024);
    EXPECT_TRUE(allZero(rig.left));
}

TEST(RenderSleep, SleepKeepsEffectStateUntilWoken) {
    RenderRig rig;
    rig.play(60);
    rig.render(2048);
    // Sleep is forced in the middle of a held note, so the state compared below is that of a
    // sounding engine.
    rig.synth->engine.sleeping = 1;
    const float shelfState = rig.synth->effects.shelf.w1;
    const double phase = rig.synth->engine.masterPhase[0];
    rig.render(2048);
    EXPECT_EQ(rig.synth->effects.shelf.w1, shelfState);
    EXPECT_EQ(rig.synth->engine.masterPhase[0], phase);
}

TEST(Limiter, SteadyLevels) {
    struct Case { float level; double sample; double tolerance; } cases[] = {
        {1.0f, 4.0 * std::pow(10.0, -0.0495), 1e-9},
        {0.5f, 2.0, 0.0},
        {0.0f, 0.0, 0.0},
    };
    for (auto c : cases) {
        RenderState r;
        double gain = 1.0;
        // The follower needs many samples to settle. At level 1 the result is then 4 * 10^-0.0495,
        // about 3.57; at 0.5 the gain must be exactly 1, giving 2.0 with no tolerance.
        for (int n = 0; n < 20000; ++n) gain = limiterGain(r, c.level, c.level);
        EXPECT_NEAR(c.level * 4.0f * gain, c.sample, c.tolerance) << c.level;
    }
    EXPECT_NEAR(4.0 * std::pow(10.0, -0.0495), 3.57, 0.005);
}

TEST(Limiter, FollowerAttackAndRelease) {
    RenderState r;
    // From 0, one step towards 1 leaves just the attack coefficient; the step back towards 0 then
    // takes off about 1.085 percent, down to about 0.2007.
    limiterGain(r, 1.0f, 1.0f);
    EXPECT_DOUBLE_EQ(r.outputEnvelope, 0.202885692337);
    limiterGain(r, 0.0f, 0.0f);
    EXPECT_DOUBLE_EQ(r.outputEnvelope, 0.202885692337 * (1.0 - 0.01085387128));
    // Opposite channels cancel in the level.
    RenderState s;
    limiterGain(s, 1.0f, -1.0f);
    EXPECT_EQ(s.outputEnvelope, 0.0);
}

TEST(VoiceMix, ParaphonicScalesByTheEnvelopeSum) {
    double result[2];
    for (int paraphonic = 0; paraphonic < 2; ++paraphonic) {
        RenderRig rig;
        EngineState& e = rig.synth->engine;
        for (auto& s : e.sectionSwitch) s = 0.0f;
        e.sectionSwitch[kSwitchViola] = 1.0f;
        for (auto& env : e.voiceEnv) env.attackTime = 0.0f;
        handleNote(e, 60, 127, true);
        for (auto& env : e.voiceEnv) env.velocityDepth = 0.999f;
        // Triggered again now that the depth is written; with no attack time a single tick brings
        // the level to 1, so the envelope sum is known.
        e.voiceEnv[0].trigger(127, 127);
        e.voiceEnv[0].tick();
        ASSERT_FLOAT_EQ(e.voiceEnv[0].level, 1.0f);
        for (int n = 0; n < 200; ++n) advanceMasterPhases(e);
        result[paraphonic] = mixVoices(*rig.synth, paraphonic == 1);
        EXPECT_EQ(rig.synth->render.voicesActive, 1);
    }
    ASSERT_NE(result[0], 0.0);
    // Both runs hold the same voice, so its value cancels in the ratio and only the scalings
    // remain: 2.5 / 43 against 0.23, about 0.253.
    EXPECT_NEAR(result[1] / result[0], (2.5 / 43.0) / 0.23, 1e-5);
}

TEST(VoiceMix, ParaphonicSilenceBelowTheFloor) {
    RenderRig rig;
    // With no envelope raised there is no sum to scale by, and the mix must still be exactly 0.
    EXPECT_EQ(mixVoices(*rig.synth, true), 0.0f);
    EXPECT_EQ(rig.synth->render.voicesActive, 0);
}

TEST(RenderSleep, AsleepSamplesStillDrawAndCount) {
    RenderRig rig;
    ASSERT_EQ(rig.synth->engine.sleeping, 1);
    os::Random15 expected = rig.synth->engine.random;
    // 220500 samples take the count past its limit once: it starts again at sample 176401 and ends
    // at 44099.
    const int32_t samples = 5 * 44100;
    rig.render(samples, 441);
    for (int32_t n = 0; n < samples; ++n) expected.next();
    EXPECT_EQ(rig.synth->engine.random.next(), expected.next()) << "one dither draw per sample";
    // One count per sample; past 4 s the count starts again from 0.
    EXPECT_EQ(rig.synth->render.silenceCount, static_cast<float>(samples - (4 * 44100 + 1)));
    EXPECT_EQ(rig.synth->engine.sleeping, 1);
}
