#include "render/state_variable_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


TEST(StateVariableFilter, CoefficientIsClampedToTheStableRange) {
    struct Case { float hz; float rate; float g; } cases[] = {
        {1000.0f, 44100.0f, 6.28319f * 1000.0f / 44100.0f},
        {20000.0f, 44100.0f, 0.998f},   // above the top bound
        {50.0f, 44100.0f, 0.03f},       // below the bottom bound
        {1000.0f, 8000.0f, 0.785398750f},
        {0.0f, 44100.0f, 0.03f},
    };
    for (auto c : cases) {
        StateVariableFilter f;
        f.sampleRate = c.rate;
        f.setCutoff(c.hz);
        EXPECT_FLOAT_EQ(f.g, c.g) << c.hz;
    }
}

TEST(StateVariableFilter, FrequenciesBeyondTheBoundsBehaveLikeTheBound) {
    StateVariableFilter above, atTop, below, atBottom;
    for (auto* f : {&above, &atTop, &below, &atBottom}) f->k = 1.0f;
    above.setCutoff(30000.0f);
    atTop.g = 0.998f;
    below.setCutoff(10.0f);
    atBottom.g = 0.03f;
    for (int i = 0; i < 200; ++i) {
        float x = (i % 7 == 0) ? 1.0f : -0.25f;
        ASSERT_EQ(above.process(x), atTop.process(x));
        ASSERT_EQ(below.process(x), atBottom.process(x));
    }
}

TEST(StateVariableFilter, FourPolesPassDcAtUnityGain) {
    StateVariableFilter f;
    f.k = 1.4f;
    f.setCutoff(2000.0f);
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i) y = f.process(0.5f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    EXPECT_NEAR(f.low, 0.5f, 1e-5f);
}

TEST(StateVariableFilter, TwoPolesStopAfterTheFirstStage) {
    StateVariableFilter four, two;
    four.g = two.g = 0.3f;
    two.poles = 2;
    for (int i = 0; i < 50; ++i) {
        float x = (i == 0) ? 1.0f : 0.0f;
        four.process(x);
        ASSERT_EQ(two.process(x), four.low);
    }
    EXPECT_EQ(two.s3, 0.0f);
    EXPECT_EQ(two.s4, 0.0f);
}

TEST(StateVariableFilter, TwoPoleFormReturnsTheBandOutput) {
    StateVariableFilter f;
    f.g = 0.5f;
    f.k = 0.2f;
    // hp = 1, band = 0.5, low = 0.25
    EXPECT_FLOAT_EQ(f.processTwoPole(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(f.low, 0.25f);
    EXPECT_FLOAT_EQ(f.s1, 0.5f);
    EXPECT_FLOAT_EQ(f.s2, 0.25f);
}

TEST(StateVariableFilter, DecayingStatesFlushToZeroInsteadOfGoingDenormal) {
    StateVariableFilter f;
    f.k = 1.0f;
    f.setCutoff(1000.0f);
    f.process(1.0f);
    for (int i = 0; i < 200000; ++i) f.process(0.0f);
    for (float s : {f.s1, f.s2, f.s3, f.s4}) {
        EXPECT_TRUE(s == 0.0f || std::fpclassify(s) == FP_NORMAL) << s;
    }
    EXPECT_EQ(flushZeroExponent(std::numeric_limits<float>::denorm_min()), 0.0f);
    EXPECT_EQ(flushZeroExponent(-1e-39f), 0.0f);
    EXPECT_EQ(flushZeroExponent(1.2e-38f), 1.2e-38f);
}
