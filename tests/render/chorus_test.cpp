/*
 * Checks the chorus from its range and ring-length helpers up to whole frames. The setters store
 * width, depths, spread and dry level; process then advances two LFOs, sets the tap delays from
 * their sum and rewrites the stereo frame in place. The tests watch the taps and LFO counters
 * directly as well as the output. The last test goes through processChorus, which handles the
 * switched-off case.
 */
#include "render/chorus.h"
#include "render/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Returns a chorus that is already switched on; the tests set only the controls they need on top
// of its defaults.
std::unique_ptr<Chorus> makeChorus(double rate) {
    auto chorus = std::make_unique<Chorus>();
    EXPECT_TRUE(chorus->create(rate));
    chorus->setOn(1.0f);
    return chorus;
}

// Two sines whose sum stays within 0.8 in magnitude.
float testSignal(int n) {
    return 0.6f * std::sin(0.05f * static_cast<float>(n)) + 0.2f * std::sin(0.31f * static_cast<float>(n));
}

} // namespace

TEST(Chorus, DelayRangeFollowsWidthAndRate) {
    // Full width doubles both ends of the range: at 44100 Hz, 75.26 to 225.79 samples becomes
    // 150.53 to 451.58. The limits are fixed times, so they grow in proportion to the rate.
    struct Case { float wide; double rate; float lo; float hi; } cases[] = {
        {0.0f, 44100.0, 75.26f, 225.79f},
        {1.0f, 44100.0, 150.53f, 451.58f},
        {1.0f, 192000.0, 655.36f, 1966.08f},
    };
    for (auto c : cases) {
        auto chorus = makeChorus(c.rate);
        chorus->setWidth(c.wide);
        ChorusRange r = chorusRange(chorus->chorusWidth.load(), c.rate);
        EXPECT_NEAR(r.lo, c.lo, 0.01f) << c.wide << " " << c.rate;
        EXPECT_NEAR(r.hi, c.hi, 0.01f) << c.wide << " " << c.rate;
    }
}

TEST(Chorus, RingLengthsAreAThirdOfEachLfoPeriod) {
    struct Case { double rate; int slow; int fast; } cases[] = {
        {48000.0, 18604, 2461},
        {500000.0, kDelayBCapacity, 25641},  // the slow ring stops at its buffer
    };
    for (auto c : cases) {
        EXPECT_EQ(chorusRingLength(c.rate, kSlowRingFactor), c.slow) << c.rate;
        EXPECT_EQ(chorusRingLength(c.rate, kFastRingFactor), c.fast) << c.rate;
    }
}

TEST(Chorus, ZeroDepthsHoldEveryTapAtTheMiddleAndTheOutputStill) {
    auto chorus = makeChorus(44100.0);
    chorus->setWidth(0.0f);
    float last[2] = {0.0f, 0.0f};
    for (int n = 0; n < 3000; ++n) {
        float frame[2] = {1.0f, 1.0f};
        chorus->process(frame);
        // The taps sit about 151 samples back, so by sample 400 they read only the constant input
        // and consecutive frames must be equal.
        if (n > 400) {
            ASSERT_EQ(frame[0], last[0]) << n;
            ASSERT_EQ(frame[1], last[1]) << n;
        }
        last[0] = frame[0];
        last[1] = frame[1];
    }
    // Halfway between 1.71 and 5.12 ms at 44100 Hz.
    for (auto& tap : chorus->chorusTap) EXPECT_NEAR(tap.delay, 150.53f, 0.01f);
}

// At 192 kHz the range reaches 1966.08 samples, more than a tap can hold. A wanted delay above
// 1923 is refused and the tap keeps its previous delay, one between 1922 and 1923 is clamped to
// 1922, and a smaller one is used as it is.
TEST(Chorus, DelaysBeyondTheTapsAreRefusedAtHighRates) {
    const double rate = 192000.0;
    auto chorus = makeChorus(rate);
    chorus->setWidth(1.0f);
    chorus->setDepthSlow(1.0f);
    chorus->setDepthFast(1.0f);
    // Twin LFOs give the first tap's wanted delay independently of the chorus.
    ModuleFMop slow = chorus->slowChorusLfo;
    // The copies must be taken after the depths are set and before the first process call, or they
    // would not run in step with the chorus's own LFOs.
    ModuleFMop fast = chorus->fastChorusLfo;
    ChorusRange r = chorusRange(2.0f, rate);
    int refused = 0;
    for (int n = 0; n < 200000; ++n) {
        float before = chorus->chorusTap[0].delay;
        // An LFO sum of 0 gives the middle of the range, 1310.72 samples, and a sum of 1 gives the
        // upper end, 1966.08.
        float wanted = r.lo + ((slow.tickSquareLfo() + fast.tickSquareLfo()) + 1.0f) / 2.0f * (r.hi - r.lo);
        float frame[2] = {testSignal(n), 0.0f};
        chorus->process(frame);
        float now = chorus->chorusTap[0].delay;
        ASSERT_LE(now, 1922.0f);
        if (wanted > 1923.0f) {
            ASSERT_EQ(now, before) << n;
            ++refused;
        } else if (wanted > 1922.0f) {
            ASSERT_EQ(now, 1922.0f) << n;
        } else {
            ASSERT_EQ(now, wanted) << n;
        }
    }
    // Guards against a sweep that never reaches the refused zone, which would leave that branch
    // untested.
    EXPECT_GT(refused, 0);
}

TEST(Chorus, CentredSpreadWithoutDryGivesIdenticalChannels) {
    auto chorus = makeChorus(44100.0);
    chorus->setDepthSlow(0.8f);
    chorus->setDepthFast(0.6f);
    chorus->setSpread(0.0f);
    chorus->setDryAdd(0.0f);
    for (int n = 0; n < 20000; ++n) {
        float frame[2] = {testSignal(n), testSignal(n)};
        chorus->process(frame);
        ASSERT_EQ(frame[0], frame[1]) << n;
    }
}

TEST(Chorus, FullSpreadSeparatesTheTapsAndTheDryPathIsInverted) {
    auto chorus = makeChorus(44100.0);
    chorus->setSpread(1.0f);
    chorus->setDryAdd(1.0f);
    // The taps still read their silent fill, so only the dry path sounds.
    float frame[2] = {0.8f, 0.8f};
    chorus->process(frame);
    // The dry path enters with a factor of -0.5, so 0.8 becomes -0.4.
    EXPECT_NEAR(frame[0], -0.4f, 1e-6f);
    EXPECT_NEAR(frame[1], -0.4f, 1e-6f);

    chorus->setDepthSlow(1.0f);
    bool differ = false;
    for (int n = 1; n < 5000; ++n) {
        float f[2] = {testSignal(n), testSignal(n)};
        chorus->process(f);
        differ = differ || f[0] != f[1];
    }
    EXPECT_TRUE(differ);
}

TEST(Chorus, SwitchedOffTheRightSlotCarriesHalfTheLeftAndNothingAdvances) {
    auto fx = std::make_unique<Effects>();
    ASSERT_TRUE(buildEffects(*fx, 44100.0, 44100.0));
    fx->chorus.setOn(0.0f);
    int counter = fx->chorus.slowChorusLfo.lfoCounter;
    float frame[2] = {0.6f, 0.6f};
    processChorus(*fx, frame);
    EXPECT_EQ(frame[0], 0.6f);
    EXPECT_EQ(frame[1], 0.3f);
    // The LFO counter stands still while the chorus is off, so switching it on resumes from the
    // same point.
    EXPECT_EQ(fx->chorus.slowChorusLfo.lfoCounter, counter);

    fx->chorus.setOn(1.0f);
    processChorus(*fx, frame);
    EXPECT_EQ(fx->chorus.slowChorusLfo.lfoCounter, counter + 1);
}
