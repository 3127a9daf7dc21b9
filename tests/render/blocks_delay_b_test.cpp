/*
 * Drives a DelayB ring sample by sample to pin down its delay, what clear leaves alone and where
 * the index goes when the length changes between calls.
 */
#include "render/delay_b.h"

#include <gtest/gtest.h>


TEST(DelayB, RingReturnsTheValueWrittenLengthMinusOneUsesEarlier) {
    for (int length : {2, 100, 18604}) {
        DelayB d;
        d.create();
        float y = -1.0f;
        for (int i = 1; i <= 3 * length; ++i) y = d.ring(static_cast<float>(i), length);
        // With length 100 the last push is 300 and the result is 201, the value written 99 calls
        // before.
        EXPECT_EQ(y, static_cast<float>(3 * length - (length - 1))) << length;
    }
}

TEST(DelayB, ClearZeroesTheBufferAndKeepsTheIndex) {
    DelayB d;
    d.create();
    for (int i = 0; i < 37; ++i) d.ring(1.0f, 100);
    int index = d.index;
    d.clear();
    EXPECT_EQ(d.index, index);
    EXPECT_EQ(d.ring(5.0f, 100), 0.0f);
}

TEST(DelayB, ShorterRingAfterLongerUseWrapsInsideTheBuffer) {
    DelayB d;
    d.create();
    // Leaves the index well past 100, so the shorter length has to bring it back to 0.
    for (int i = 0; i < 5000; ++i) d.ring(1.0f, 10000);
    d.ring(2.0f, 100);
    EXPECT_EQ(d.index, 0);
    for (int length : {0, 500000}) {
        d.ring(1.0f, length);
        EXPECT_LT(d.index, kDelayBCapacity);
    }
}
