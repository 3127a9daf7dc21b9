#include "engine/module_fm_op.h"
#include "engine/voice_filter.h"
#include "tests/engine/filter_response.h"
#include "tests/engine/band_energy.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

TEST(PolySine, MatchesWorkedFigures) {
    struct Case { float q; float expected; } cases[] = {
        {0.25f, 0.99999907f}, {-0.25f, -0.99999907f}, {0.0f, 0.0f},
        {0.5f, 0.0f}, {1.25f, 0.99999907f}, {128.25f, 0.99999907f},
    };
    for (auto c : cases) EXPECT_NEAR(polySine(c.q), c.expected, 2e-6f) << c.q;
}

TEST(PolySine, ApproximatesSine) {
    for (int i = 0; i <= 200; ++i) {
        float q = -0.5f + i * 0.005f;
        EXPECT_NEAR(polySine(q), std::sin(2.0 * M_PI * q), 0.012) << q;
    }
}

TEST(ModuleFMop, FeedbackSineStartsAtZeroAndFeedsBack) {
    ModuleFMop op;
    EXPECT_EQ(op.tickFeedbackSine(0.001f), 0.0f);
    float y = op.tickFeedbackSine(0.251f);
    EXPECT_NEAR(y, 0.99999907f, 2e-6f);
    // A positive output pushes the next phase forward: past the peak already.
    EXPECT_LT(op.tickFeedbackSine(0.251f), 0.99f);
}

TEST(ModuleFMop, FeedbackSineDoesNotRingAtHalfTheRateAtLowPitches) {
    // The bass voice plays this operator's shape at its key's pitch (cello)
    // and an octave below (contrabass), so pitches go down to key 0's. With the
    // last output alone fed back, keys up to 24 put 2 to 12 % of their
    // energy above 16 kHz.
    for (double rate : {44100.0, 192000.0}) {
        for (int key = 0; key <= 60; key += 2) {
            ModuleFMop op;
            op.resetOperator(rate);
            const double step = keyHz(key) / rate;
            const size_t n = rate > 100000.0 ? 65536 : 32768, settle = static_cast<size_t>(0.1 * rate);
            std::vector<float> y(settle + n);
            double phase = 0.0;
            for (float& v : y) {
                phase += step;
                if (phase >= 1.0) phase -= 1.0;
                v = op.tickFeedbackSine(static_cast<float>(phase));
            }
            EXPECT_LE(energyShareAbove(y, settle, n, rate, 16000.0), 0.02) << rate << " key " << key;
        }
    }
}

TEST(ModuleFMop, SquaredFeedbackIsInverted) {
    ModuleFMop op;
    EXPECT_NEAR(op.tickSquaredFeedback(0.25f), -0.99999907f, 2e-6f);
    float y = op.output;
    // The square of the last output (about 1) moves the phase on by 1/(2 pi) of a cycle.
    EXPECT_NEAR(op.tickSquaredFeedback(0.1f), std::sin(2.0 * M_PI * (0.1 - 0.5) + double(y) * y), 0.012);
}

TEST(ModuleFMop, SquareLfoHalfPeriodAndWrap) {
    ModuleFMop lfo;
    lfo.frequency = 6.5f;
    lfo.resetOperator(44100.0);
    // half = 3392.3 samples: the target is +1 for counts 0..3392, then -1.
    float previous = lfo.tickSquareLfo();
    EXPECT_GT(previous, 0.0f);
    for (int n = 2; n <= 3392; ++n) previous = lfo.tickSquareLfo();
    EXPECT_EQ(lfo.lfoCounter, 3392);
    float falling = lfo.tickSquareLfo();
    EXPECT_LT(falling, previous);
    // The tick whose previous count has reached 6785 returns the counter to 0.
    while (lfo.lfoCounter < 6785) lfo.tickSquareLfo();
    lfo.tickSquareLfo();
    EXPECT_EQ(lfo.lfoCounter, 0);
}

TEST(ModuleFMop, SquareLfoSettlesNearItsPeak) {
    ModuleFMop lfo;
    lfo.frequency = 0.86f;
    lfo.resetOperator(44100.0);
    for (int n = 0; n < 44100 * 30; ++n) lfo.tickSquareLfo();  // past the first swings
    float peak = 0.0f;
    for (int n = 0; n < 44100 * 3; ++n) peak = std::fmax(peak, lfo.tickSquareLfo());
    EXPECT_NEAR(peak, 0.514f, 0.01f);
}

TEST(ModuleFMop, ResetKeepsFrequencyAndRate) {
    ModuleFMop op;
    op.frequency = 6.5f;
    op.rateMultiplier = 2.0f;
    op.tickSquareLfo();
    op.tickFeedbackSine(0.3f);
    op.resetOperator(48000.0);
    EXPECT_EQ(op.output, 0.0f);
    EXPECT_EQ(op.lfoSmoothed, 0.0f);
    EXPECT_EQ(op.lfoCounter, 0);
    EXPECT_EQ(op.sampleRate, 48000.0f);
    EXPECT_EQ(op.invSampleRate, static_cast<float>(1.0 / 48000.0));
    EXPECT_EQ(op.frequency, 6.5f);
    EXPECT_EQ(op.rateMultiplier, 2.0f);
}

TEST(VoiceFilter, ClampsItsInput) {
    VoiceFilter f;
    f.b0 = 1.0f;
    EXPECT_EQ(f.tick(1.5f), 1.0f);
    EXPECT_EQ(f.tick(-1.5f), -1.0f);
    EXPECT_EQ(f.x1, -1.0f);
}

TEST(VoiceFilter, DesignsTheSecondOrderPrototypes) {
    // The cookbook filters are the prototypes through a bilinear transform
    // whose corner is matched: the measured response follows the prototype
    // at the warped frequency, with the gain Q (-10.46 dB at Q 0.3) at the corner.
    struct Case { double corner, rate, q; int type; } cases[] = {
        {440.0, 44100.0, 0.3, kVoiceFilterHighPass}, {6271.93, 44100.0, 0.3, kVoiceFilterHighPass},
        {523.25, 8000.0, 0.3, kVoiceFilterHighPass}, {4000.0, 44100.0, 0.3, kVoiceFilterLowPass},
        {1000.0, 96000.0, 0.8, kVoiceFilterLowPass},
    };
    for (auto c : cases) {
        VoiceFilter f;
        f.design(c.corner, c.rate, c.q, c.type);
        for (double ratio : {0.25, 0.5, 1.0, 2.0, 4.0}) {
            const double hz = c.corner * ratio;
            if (hz >= 0.45 * c.rate) continue;
            const double w = warpedFrequency(hz, c.corner, c.rate);
            const double expected = c.type == kVoiceFilterHighPass ? prototypeHighPassDb(w, c.q)
                                                                   : prototypeLowPassDb(w, c.q);
            VoiceFilter run = f;
            EXPECT_NEAR(measuredGainDb([&](float x) { return run.tick(x); }, hz, c.rate), expected, 0.05)
                << c.corner << " Hz at " << c.rate << ", " << hz << " Hz";
        }
    }
}

TEST(VoiceFilter, StaysStableWithItsCornerAtOrAboveHalfTheRate) {
    // A note's filter frequency passes half the sample rate at low rates.
    for (double corner : {4000.0, 5000.0, 6271.93, 12543.85}) {
        VoiceFilter f;
        f.design(corner, 8000.0, 0.3, kVoiceFilterHighPass);
        float peak = 0.0f;
        for (int n = 0; n < 8000; ++n) peak = std::fmax(peak, std::fabs(f.tick(n % 2 ? 0.9f : -0.9f)));
        EXPECT_TRUE(std::isfinite(peak)) << corner;
        EXPECT_LT(peak, 4.0f) << corner;
    }
}

TEST(VoiceFilter, DesignLeavesStateAlone) {
    VoiceFilter f;
    f.design(440.0, 44100.0, 0.3, kVoiceFilterHighPass);
    f.tick(0.5f);
    f.tick(0.25f);
    float y1 = f.y1, x1 = f.x1;
    f.design(880.0, 44100.0, 0.3, kVoiceFilterHighPass);
    EXPECT_EQ(f.y1, y1);
    EXPECT_EQ(f.x1, x1);
    f.clearState();
    EXPECT_EQ(f.y1 + f.y2 + f.x1 + f.x2, 0.0f);
}
