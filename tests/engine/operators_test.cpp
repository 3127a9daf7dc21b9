#include "engine/module_fm_op.h"
#include "engine/voice_filter.h"
#include "tests/engine/spectrum.h"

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
    // The bass voice runs this operator at its key's pitch (cello) and an
    // octave below (contrabass), so pitches go down to key 0's. With the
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
    EXPECT_EQ(op.tickSquaredFeedback(0.1f), polySine(0.1f - 0.5f + y * y * 0.15915507f));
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

// Steady-state gain at frequency f of the designed biquad.
static double gainAt(const VoiceFilter& f, double hz, double rate) {
    double w = 2.0 * M_PI * hz / rate;
    std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    auto num = double(f.b0) + double(f.b1) * z1 + double(f.b2) * z2;
    auto den = 1.0 + double(f.a1) * z1 + double(f.a2) * z2;
    return std::abs(num / den);
}

TEST(VoiceFilter, DesignsCookbookHighAndLowPass) {
    VoiceFilter hp;
    hp.design(440.0, 44100.0, 0.3, kVoiceFilterHighPass);
    double w = 2.0 * M_PI * 440.0 / 44100.0, alpha = std::sin(w) / 0.6;
    EXPECT_FLOAT_EQ(hp.b0, (1.0 + std::cos(w)) / 2.0 / (1.0 + alpha));
    EXPECT_FLOAT_EQ(hp.b1, -2.0f * hp.b0);
    EXPECT_FLOAT_EQ(hp.a2, (1.0 - alpha) / (1.0 + alpha));
    EXPECT_NEAR(gainAt(hp, 20000.0, 44100.0), 1.0, 0.01);
    EXPECT_LT(gainAt(hp, 55.0, 44100.0), 0.02);

    VoiceFilter lp;
    lp.design(4000.0, 44100.0, 0.3, kVoiceFilterLowPass);
    EXPECT_NEAR(gainAt(lp, 10.0, 44100.0), 1.0, 1e-3);
    EXPECT_LT(gainAt(lp, 20000.0, 44100.0), 0.05);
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
