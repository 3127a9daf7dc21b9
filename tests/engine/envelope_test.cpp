#include "engine/envelope.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

Envelope voiceEnvelope(float attack, float decay, float sustain) {
    Envelope env;
    env.attackTime = attack;
    env.decayTime = decay;
    env.sustainLevel = sustain;
    env.releaseMultiplier = envelopeReleaseMultiplier(0.1f, 44100.0);
    env.sampleRate = 44100.0;
    env.recompute();
    return env;
}

int ticksUntilStage(Envelope& env, int32_t stage, int limit) {
    int n = 0;
    while (env.stage != stage && n < limit) {
        env.tick();
        ++n;
    }
    return n;
}

}  // namespace

TEST(Envelope, VelocityShapesThePeak) {
    struct Case { int velocity; float depth; float gain; } cases[] = {
        {127, 0.999f, 1.0f}, {0, 0.999f, 0.001f}, {64, 0.5f, 0.62698f},
    };
    for (auto c : cases) {
        Envelope env;
        env.velocityDepth = c.depth;
        env.trigger(c.velocity, 60);
        EXPECT_NEAR(env.velocityGain, c.gain, 1e-5f) << c.velocity;
        EXPECT_EQ(env.peak, env.velocityGain) << "no level scaling by default";
    }
}

TEST(Envelope, LevelScalingByVelocityKey) {
    Envelope env;
    env.levelScaleAmount = -0.5f;
    env.velocityDepth = 0.999f;
    env.trigger(64, 64);
    EXPECT_NEAR(env.peak / env.velocityGain, 0.56546f, 1e-5f);  // (1 - 0.5 * 63/127)^2
    env.trigger(127, 127);
    EXPECT_FLOAT_EQ(env.peak, env.velocityGain);
    env.trigger(0, 0);
    EXPECT_NEAR(env.peak, env.velocityGain * 0.25f, 1e-6f);
}

TEST(Envelope, AttackTakesItsTimeWhateverTheVelocity) {
    for (int velocity : {127, 40}) {
        Envelope env = voiceEnvelope(0.01f, 0.0f, 1.0f);
        env.trigger(velocity, 60);
        int n = ticksUntilStage(env, kStageDecay, 10000);
        EXPECT_NEAR(n, 441, 1) << velocity;
        EXPECT_EQ(env.level, env.peak);
    }
}

TEST(Envelope, ZeroTimesCompleteInOneSample) {
    Envelope env = voiceEnvelope(0.0f, 0.0f, 0.5f);
    EXPECT_EQ(env.attackStep, 1.0f);
    EXPECT_EQ(env.decayStep, 1.0f);
    env.trigger(127, 60);
    env.tick();
    EXPECT_EQ(env.stage, kStageDecay);
    EXPECT_EQ(env.level, env.peak);
    env.tick();
    EXPECT_EQ(env.stage, kStageSustain);
    EXPECT_EQ(env.level, env.sustainTarget);
}

TEST(Envelope, ZeroSustainDecaysToZeroAndHolds) {
    Envelope env = voiceEnvelope(0.0f, 0.01f, envelopeSustainLevel(0.0005f));
    env.trigger(127, 60);
    ticksUntilStage(env, kStageSustain, 100000);
    EXPECT_EQ(env.level, 0.0f);
    for (int i = 0; i < 100; ++i) env.tick();
    EXPECT_EQ(env.stage, kStageSustain);
}

TEST(Envelope, ReleaseFromTheAttackSkipsTheDecay) {
    Envelope env = voiceEnvelope(0.1f, 1.0f, 0.5f);
    env.trigger(127, 60);
    for (int i = 0; i < 100; ++i) env.tick();
    float reached = env.level;
    env.release();
    EXPECT_EQ(env.stage, kStageRelease);
    EXPECT_FLOAT_EQ(env.tick(), reached * env.releaseMultiplier);
}

// Below the floor a release falls in a line to exactly 0, no step anywhere
// larger than the exponential's own steps near the floor, and ends within
// the tail's longest time; then it rests at 0.
TEST(Envelope, ReleaseEndsAtZeroWithoutAStep) {
    for (float release : {0.0f, 0.1f, 0.5f, 1.0f}) {
        Envelope env = voiceEnvelope(0.0f, 0.0f, 1.0f);
        env.releaseMultiplier = envelopeReleaseMultiplier(release, env.sampleRate);
        env.trigger(127, 60);
        env.tick();
        env.release();
        float largestStepBelowFloor = 0.0f;
        int32_t ticksBelowFloor = 0;
        for (int32_t n = 0; n < 10000000 && !env.idle(); ++n) {
            const float before = env.level;
            env.tick();
            if (before <= kEnvelopeFloor) {
                largestStepBelowFloor = std::max(largestStepBelowFloor, before - env.level);
                ++ticksBelowFloor;
            }
        }
        ASSERT_TRUE(env.idle()) << release;
        EXPECT_EQ(env.level, 0.0f) << release;
        const float exponentialStep = kEnvelopeFloor * (1.0f - env.releaseMultiplier);
        const float longestTail = kReleaseTailLongest * static_cast<float>(env.sampleRate);
        EXPECT_LE(largestStepBelowFloor, std::max(exponentialStep, kEnvelopeFloor / longestTail) * 1.01f) << release;
        EXPECT_LE(ticksBelowFloor, longestTail + 2.0f) << release;
        env.tick();
        EXPECT_EQ(env.level, 0.0f);
    }
}

TEST(Envelope, RetriggerInReleaseStartsFromTheReleaseLevel) {
    Envelope env = voiceEnvelope(0.01f, 0.0f, 1.0f);
    env.trigger(127, 60);
    ticksUntilStage(env, kStageDecay, 10000);
    env.release();
    for (int i = 0; i < 2000; ++i) env.tick();
    float from = env.level;
    ASSERT_GT(from, 0.01f);
    env.trigger(127, 60);
    EXPECT_FLOAT_EQ(env.tick(), from + env.attackStep);
}

TEST(Envelope, SoftRetriggerBelowTheLevelLandsOnThePeak) {
    Envelope env = voiceEnvelope(1.0f, 1.0f, 1.0f);
    env.level = 0.9f;
    env.velocityDepth = 0.999f;
    env.trigger(20, 60);
    env.tick();
    EXPECT_EQ(env.level, env.peak);
    EXPECT_EQ(env.stage, kStageDecay);
}

TEST(Envelope, ReleaseBeforeTheFirstTickNeverSounds) {
    Envelope env = voiceEnvelope(0.01f, 0.0f, 1.0f);
    env.trigger(100, 60);
    env.release();
    EXPECT_EQ(env.stage, kStageIdle);
    EXPECT_EQ(env.tick(), 0.0f);
}

TEST(Envelope, SustainChangeWaitsForTheNextRecompute) {
    Envelope env = voiceEnvelope(0.0f, 0.0f, 1.0f);
    env.trigger(127, 60);
    env.tick();
    env.tick();
    ASSERT_EQ(env.stage, kStageSustain);
    float held = env.level;
    env.sustainLevel = envelopeSustainLevel(0.3f);
    for (int i = 0; i < 10; ++i) env.tick();
    EXPECT_EQ(env.level, held);
    env.trigger(127, 60);
    EXPECT_FLOAT_EQ(env.sustainTarget, 0.3f * env.peak);
}

TEST(Envelope, SilenceIsImmediate) {
    Envelope env = voiceEnvelope(0.0f, 0.0f, 1.0f);
    env.trigger(127, 60);
    env.tick();
    env.silence();
    EXPECT_EQ(env.stage, kStageIdle);
    EXPECT_EQ(env.level, 0.0f);
}

TEST(EnvelopeLaws, ParameterValuesToFields) {
    EXPECT_FLOAT_EQ(envelopeVelocityDepth(0.0f), 0.001f);
    EXPECT_FLOAT_EQ(envelopeVelocityDepth(1.0f), 0.999f);
    EXPECT_FLOAT_EQ(envelopeAttackTime(0.5f), (0.25f + 0.00005f) * (0.25f + 0.00005f) * 10.0f);
    EXPECT_FLOAT_EQ(envelopeDecayTime(0.0f), 0.1f);
    EXPECT_EQ(envelopeSustainLevel(0.0005f), 0.0f);
    EXPECT_EQ(envelopeSustainLevel(0.001f), 0.001f);
    // Time constants of 25 ms and 2025 ms at the ends of Env-Release.
    struct Case { float p; double ms; } cases[] = {{0.0f, 25.0}, {1.0f, 2025.0}};
    for (auto c : cases) {
        float m = envelopeReleaseMultiplier(c.p, 44100.0);
        double tau = -1.0 / std::log(static_cast<double>(m)) / 44.1;
        EXPECT_NEAR(tau, c.ms, c.ms * 0.002) << c.p;
    }
}
