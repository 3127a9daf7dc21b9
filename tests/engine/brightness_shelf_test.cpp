/*
 * Drives a stepped shelf filter sample by sample and checks both its stepping state and its
 * measured gain. setBrightness picks a target step, tick walks currentStep toward it at a fixed
 * interval, and setShelfRate jumps there at once. The gain tests therefore set the brightness
 * first and the rate second, so that the sine meets a settled step.
 */
#include "engine/brightness_shelf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

namespace {

// Samples until the shelf has reached its target, ticking silence.
int samplesToSettle(BrightnessShelf& shelf, int limit) {
    float frame[2];
    for (int n = 1; n <= limit; ++n) {
        frame[0] = frame[1] = 0.0f;
        shelf.tick(frame);
        // Counting from 1 includes the settling tick; -1 means the limit ran out first.
        if (shelf.currentStep == shelf.targetStep && (shelf.flags & kShelfMovingBit) == 0) return n;
    }
    return -1;
}

// Peak gain in dB of a steady sine of hz through the shelf at its current step.
double measuredGainDb(BrightnessShelf& shelf, double hz) {
    const double rate = shelf.sampleRate;
    float peak = 0.0f;
    for (int n = 0; n < 8000; ++n) {
        float frame[2];
        frame[0] = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * n / rate));
        frame[1] = 0.0f;
        shelf.tick(frame);
        // The first 4000 samples are skipped to let the start-up transient die away. The other
        // 4000 hold about nine periods of 100 Hz at 44.1 kHz.
        if (n >= 4000) peak = std::fmax(peak, std::fabs(frame[0]));
    }
    return 20.0 * std::log10(peak / 0.25);
}

} // namespace

TEST(BrightnessShelf, MiddleStepIsFlat) {
    BrightnessShelf shelf;
    const float* c = shelf.shelfCoefficients[12];
    EXPECT_EQ(c[0], 1.0f);
    // With a leading 1 and equal pairs, numerator and denominator cancel, which leaves a gain of 0
    // dB.
    EXPECT_EQ(c[1], c[3]);
    EXPECT_EQ(c[2], c[4]);
    EXPECT_EQ(shelf.currentStep, 12);
    EXPECT_EQ(shelf.stepInterval, 490);
}

TEST(BrightnessShelf, BrightnessSelectsTheNearestStep) {
    // Brightness times 24 is rounded and clamped to 0..24: 0.02 gives 0.48 and step 0, 0.021 gives
    // 0.504 and step 1. The brightness field keeps the value as given, even 3.0.
    struct Case { float p; int step; } cases[] = {
        {0.5f, 12}, {1.0f, 24}, {0.0f, 0}, {0.02f, 0}, {0.021f, 1}, {0.815f, 20}, {3.0f, 24}, {-1.0f, 0},
    };
    for (auto c : cases) {
        BrightnessShelf shelf;
        shelf.setBrightness(c.p);
        EXPECT_EQ(shelf.targetStep, c.step) << c.p;
        EXPECT_EQ(shelf.brightness, c.p);
    }
}

TEST(BrightnessShelf, WalksOneStepPerIntervalTowardTheTarget) {
    BrightnessShelf shelf;
    shelf.setBrightness(1.0f);
    EXPECT_EQ(shelf.currentStep, 12);  // no jump
    EXPECT_NE(shelf.flags & kShelfMovingBit, 0);
    EXPECT_EQ(samplesToSettle(shelf, 20000), 12 * 490);

    shelf.setBrightness(0.0f);
    float frame[2] = {0.0f, 0.0f};
    // Turning back from step 24 still costs a full interval, so 490 samples give one step down.
    for (int n = 0; n < 490; ++n) shelf.tick(frame);
    EXPECT_EQ(shelf.currentStep, 23);
}

TEST(BrightnessShelf, SetShelfRateSnapsToTheTargetWithClearedState) {
    BrightnessShelf shelf;
    shelf.setBrightness(1.0f);
    float frame[2] = {0.7f, 0.0f};
    // One tick of a loud sample fills the filter state, so the zeros checked later show a real
    // reset.
    shelf.tick(frame);
    ASSERT_TRUE(shelf.setShelfRate(48000.0f));
    EXPECT_EQ(shelf.currentStep, 24);
    EXPECT_EQ(shelf.targetStep, 24);
    EXPECT_EQ(shelf.flags, 0);
    EXPECT_EQ(shelf.w1, 0.0f);
    EXPECT_EQ(shelf.w2, 0.0f);
    EXPECT_EQ(shelf.stepInterval, 533);  // 1/90 s at 48 kHz
    EXPECT_EQ(shelf.countdown, shelf.stepInterval);
}

TEST(BrightnessShelf, RatesOutsideTheRangeLeaveItUntouched) {
    for (float rate : {7999.0f, 400000.0f, 0.0f, -44100.0f}) {
        BrightnessShelf shelf;
        // A pending target of 24 shows whether a refused rate snaps: currentStep must stay at 12.
        shelf.setBrightness(1.0f);
        float before = shelf.shelfCoefficients[24][0];
        EXPECT_FALSE(shelf.setShelfRate(rate)) << rate;
        EXPECT_EQ(shelf.sampleRate, 44100.0f);
        EXPECT_EQ(shelf.currentStep, 12);
        EXPECT_EQ(shelf.stepInterval, 490);
        EXPECT_EQ(shelf.shelfCoefficients[24][0], before);
    }
}

TEST(BrightnessShelf, ResponseAtTenKilohertzMatchesTheStepGain) {
    for (float rate : {44100.0f, 96000.0f}) {
        for (int step : {0, 6, 12, 20, 24}) {
            BrightnessShelf shelf;
            shelf.setBrightness(step / 24.0f);
            ASSERT_TRUE(shelf.setShelfRate(rate));
            ASSERT_EQ(shelf.currentStep, step);
            // One step is 1 dB, with 0 dB at step 12, so step 20 should measure about +8 dB.
            EXPECT_NEAR(measuredGainDb(shelf, 10000.0), step - 12, 0.5) << step << " at " << rate;
        }
    }
}

TEST(BrightnessShelf, LeavesLowFrequenciesAlone) {
    BrightnessShelf shelf;
    shelf.setBrightness(1.0f);
    shelf.setShelfRate(44100.0f);
    EXPECT_NEAR(measuredGainDb(shelf, 100.0), 0.0, 0.5);
}

TEST(BrightnessShelf, StepsStayInRangeWhileAnotherThreadSetsBrightness) {
    BrightnessShelf shelf;
    std::atomic<bool> done{false};
    std::thread setter([&] {
        // Sweeps steps 0 to 24 in order, 200 times over.
        for (int i = 0; i < 5000; ++i) shelf.setBrightness(static_cast<float>(i % 25) / 24.0f);
        done = true;
    });
    int samples = 0;
    while (!done || samples < 2000) {
        float frame[2] = {0.1f, 0.0f};
        shelf.tick(frame);
        ASSERT_GE(shelf.currentStep, 0);
        ASSERT_LE(shelf.currentStep, kShelfMaxStep);
        ++samples;
    }
    setter.join();
}
