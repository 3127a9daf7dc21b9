/*
 * Checks a delay line with a fractional delay by feeding it a rising ramp. On a ramp the output is
 * simply the last input minus the delay, so one number shows both the read position and the
 * interpolation.
 */
#include "render/fractional_delay.h"

#include <gtest/gtest.h>


namespace {
// Pushes 1, 2, 3, ... and returns the output of the last push.
float pushRamp(FractionalDelay& d, int count) {
    float y = 0.0f;
    for (int i = 1; i <= count; ++i) y = d.push(static_cast<float>(i));
    return y;
}
}

TEST(FractionalDelay, IntegerDelayReturnsTheInputOfThatManyCallsEarlier) {
    for (int delay : {0, 1, 5, 100, 1922}) {
        FractionalDelay d;
        ASSERT_TRUE(d.create(1922, static_cast<float>(delay)));
        EXPECT_FLOAT_EQ(pushRamp(d, 3000), static_cast<float>(3000 - delay)) << delay;
    }
}

TEST(FractionalDelay, FractionalDelayInterpolatesBetweenNeighbours) {
    FractionalDelay d;
    d.create(64, 10.25f);
    // Linear interpolation is exact on a ramp: 200 - 10.25 = 189.75, between the inputs 189 and
    // 190.
    EXPECT_FLOAT_EQ(pushRamp(d, 200), 200.0f - 10.25f);
}

TEST(FractionalDelay, SetDelayBoundsAtTheBufferSize) {
    FractionalDelay d;
    d.create(100, 7.0f);  // size 101
    d.setDelay(101.0f);   // equal to size: accepted, clamped to size - 1
    EXPECT_EQ(d.delay, 100.0f);
    EXPECT_FLOAT_EQ(pushRamp(d, 500), 400.0f);
    // Values past the size of 101 or below zero are refused, and the delay set before stays.
    for (float bad : {101.5f, -0.5f}) {
        d.setDelay(bad);
        EXPECT_EQ(d.delay, 100.0f) << bad;
    }
}

TEST(FractionalDelay, OldestSlotReadAtEveryWritePositionStaysInTheBuffer) {
    FractionalDelay d;
    d.create(8, 0.0f);
    for (int i = 0; i < 30; ++i) {
        // A delay equal to the size reads the oldest slot, and 30 pushes take the write position
        // around the small buffer several times.
        d.setDelay(9.0f);
        EXPECT_LT(d.readIndex, d.size);
        d.push(1.0f);
    }
}

TEST(FractionalDelay, StartsAndClearsToSilence) {
    FractionalDelay d;
    d.create(50, 20.0f);
    EXPECT_NEAR(d.push(0.0f), 0.0f, 1e-27f);
    pushRamp(d, 100);
    d.clear();
    EXPECT_EQ(d.output, 0.0f);
    EXPECT_EQ(d.delay, 20.0f);
    float y = d.push(0.0f);
    EXPECT_NEAR(y, 0.0f, 1e-27f);
}

TEST(FractionalDelay, CreateRefusesAnEmptyBuffer) {
    FractionalDelay d;
    EXPECT_FALSE(d.create(0, 0.0f));
}
