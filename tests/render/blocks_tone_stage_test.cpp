#include "render/tone_stage.h"
#include "autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>


TEST(SoftClip, FollowsTheRationalCurve) {
    struct Case { float x; float y; } cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f - 1.0f / (3.0f + 0.6642241477966309f + 0.3648328483104706f)},
        {-1.0f, -(1.0f - 1.0f / (3.0f + 0.6642241477966309f + 0.3648328483104706f))},
        {0.25f, 0.2449f},
    };
    for (auto c : cases) EXPECT_NEAR(softClip(c.x), c.y, 1e-4f) << c.x;
    EXPECT_NEAR(softClip(1.0f), 0.7518f, 1e-4f);
}

TEST(SoftClip, IsOddAndTendsToOne) {
    for (float x : {0.01f, 0.3f, 2.0f, 17.0f}) EXPECT_EQ(softClip(-x), -softClip(x)) << x;
    EXPECT_NEAR(softClip(1000.0f), 1.0f, 1e-6f);
    EXPECT_LT(softClip(1000.0f), 1.0f + 1e-7f);
}

TEST(ToneStage, ConfigureSetsTheFixedDampingAndCorners) {
    EXPECT_DOUBLE_EQ(kToneDamping,
                     std::sqrt(1.0 - (2.0 / std::numbers::pi) * std::atan(4.0)));
    EXPECT_DOUBLE_EQ(kToneGain, 0.6284230349905618);
    ToneStage t;
    t.lp1 = t.bp2 = 3.0;
    t.configure(48000.0);
    EXPECT_EQ(t.lp1, 0.0);
    EXPECT_EQ(t.bp2, 0.0);
    // Other rates keep the 44.1 kHz answer: tone_stage_rates_test.cpp.
    EXPECT_EQ(t.sampleRate1, 48000.0);
    EXPECT_EQ(t.sampleRate2, 48000.0);
    t.configure(44100.0);
    EXPECT_DOUBLE_EQ(t.f1, 6.22 * 599.0 / 44100.0);
}

TEST(ToneStage, RetuneMovesBothCornersWithTheCubeOfHp) {
    struct Case { double h; double x; } cases[] = {{0.0, 98.0}, {1.0, 8198.0}, {0.5, 0.125 * 8100 + 98}};
    for (auto c : cases) {
        ToneStage t;
        t.configure(44100.0);
        t.retune(c.h);
        EXPECT_DOUBLE_EQ(t.f1, 6.22 * c.x / 44100.0) << c.h;
        EXPECT_DOUBLE_EQ(t.f2, 6.22 * (86.0 + 0.14625850319862366 * c.x) / 44100.0) << c.h;
    }
}

namespace {

// The stage for small signals, where the saturated band stays linear.
struct SmallSignal {
    ToneStage stage;
    float tick(float x) { return static_cast<float>(stage.process(0.02f * x) / 0.02); }
};

}  // namespace

TEST(ToneStage, PassesHighsAtTheDryAndHighBandGainAndRingsNearItsLowCorner) {
    SmallSignal s;
    s.stage.configure(44100.0);
    // Far above both corners only the dry half and the first filter's high
    // band (gain g1) reach the high-pass, which passes them at g2:
    // 0.62842303 * (0.5 + 0.5 * 0.62842303).
    for (double hz : {8000.0, 15000.0}) EXPECT_NEAR(sineGain(s, hz, 44100.0), 0.51166, 0.01) << hz;
    // The resonant high-pass, Q 1 / 0.3949, sits at 6.22 * 86 / (2 pi) = 85 Hz.
    const double atCorner = sineGain(s, 95.0, 44100.0);
    EXPECT_GT(atCorner, 2.0 * sineGain(s, 40.0, 44100.0));
    EXPECT_GT(atCorner, 1.5 * sineGain(s, 300.0, 44100.0));
}

TEST(ToneStage, BlocksDc) {
    ToneStage t;
    t.configure(44100.0);
    double y = 1.0;
    for (int i = 0; i < 44100 * 2; ++i) y = t.process(0.5f);
    EXPECT_NEAR(y, 0.0, 1e-6);
}

// The top of the low-cut range at the low rates a host may choose: the stage
// stays bounded on a loud input, as it does at 44.1 kHz.
TEST(ToneStage, StaysBoundedAtEveryRateAndLowCut) {
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0}) {
        for (double h : {0.5, 0.8, 1.0}) {
            ToneStage stage;
            stage.configure(rate);
            stage.retune(h);
            double peak = 0.0;
            for (int i = 0; i < int(rate); ++i) {
                const float x = (i / int(rate / 110.0)) % 2 ? 0.9f : -0.9f;
                const double y = stage.process(x);
                peak = std::isfinite(y) && std::fabs(y) > peak ? std::fabs(y) : (std::isfinite(y) ? peak : INFINITY);
            }
            EXPECT_LT(peak, 4.0) << rate << " Hz, HP " << h;
        }
    }
}
