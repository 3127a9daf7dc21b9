/*
 * Drives a phaser through its setters and its per-sample processing, then reads its members to
 * check what changed and when. The setters and configure leave new values pending; applyPending or
 * the end of a processed sample takes them over, so a check made too early sees the old state.
 * Feedback is the exception and can be read back at once. The sweep position is a fixed-point
 * index into a table of allpass coefficients, which ties the number format, the table and the
 * sweep limits together.
 */
#include "render/effects.h"
#include "render/phaser.h"
#include "autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A phaser as the engine builds it, with everything taken over.
std::unique_ptr<Phaser> builtPhaser(float rate = 44100.0f) {
    auto ph = std::make_unique<Phaser>();
    EXPECT_TRUE(ph->configure(rate, false));
    ph->setStages(1.0f);
    ph->setWidth(1.0f);
    ph->setRate(1.0f);
    ph->setFeedback(0.5f);
    ph->setCenter();
    // Takes the settings over at once; otherwise they would wait until after the first processed
    // sample, which would still run on the old ones.
    ph->applyPending();
    return ph;
}

double toDouble(int64_t fixed) { return static_cast<double>(fixed) / 4294967296.0; }

} // namespace

TEST(Phaser, FixedPointSplitsIntegerAndFraction) {
    EXPECT_EQ(toFixed3232(1300.0), int64_t{1300} << 32);
    EXPECT_EQ(toFixed3232(0.5), int64_t{2147483647});
    // The whole part rounds down, so -0.5 is held as -1 plus a fraction of one half. That fraction
    // is 2147483647, one unit short of 2^31, for either sign.
    EXPECT_EQ(toFixed3232(-0.5), -(int64_t{1} << 32) + 2147483647);
    EXPECT_NEAR(toDouble(toFixed3232(1300.224)), 1300.224, 1e-6);
}

TEST(Phaser, TableHoldsTheAllpassCoefficientPerLogFrequency) {
    Phaser ph;
    ASSERT_TRUE(ph.configure(44100.0f, false));
    ph.applyPending();
    const float* table = ph.tables[ph.activeTable];
    // 256 entries span an octave from 20 Hz: entry 256 is 40 Hz, entry 1300 about 676 Hz. Entry
    // 2815 would lie near 40.8 kHz, so the cap at 22050 Hz applies and its coefficient is (1 -
    // pi/2) / (1 + pi/2), about -0.22.
    for (int i : {0, 256, 1300, 2815}) {
        double f = std::fmin(20.0 * std::pow(2.0, i / 256.0), 22050.0);
        double e = M_PI * f / 44100.0;
        EXPECT_FLOAT_EQ(table[i], static_cast<float>((1.0 - e) / (1.0 + e))) << i;
    }
}

TEST(Phaser, FeedbackAboveTheLimitIsRefused) {
    auto ph = builtPhaser();
    struct Case { float v; bool ok; float after; } cases[] = {
        {0.9f, true, 0.9f}, {0.95f, false, 0.9f}, {1.0f, false, 0.9f}, {-0.1f, false, 0.9f}, {0.0f, true, 0.0f},
    };
    // The cases share one phaser and depend on their order: 0.9 is accepted first, and each
    // refused value must leave it in place.
    for (auto c : cases) {
        EXPECT_EQ(ph->setFeedback(c.v), c.ok) << c.v;
        EXPECT_EQ(ph->feedback.load(), c.after) << c.v;
    }
}

// The corner does not fall evenly with the value: at 0.75 it is 3125 Hz, not the 2250 Hz midway
// between 4000 and 500.
TEST(Phaser, StagesValueSelectsTwoOrFourStagesAndThePreFilter) {
    struct Case { float v; int stages; double preHz; } cases[] = {
        {0.0f, 2, 0.0}, {0.24f, 2, 0.0}, {0.25f, 4, 0.0}, {0.49f, 4, 0.0},
        {0.5f, 4, 4000.0}, {0.75f, 4, 3125.0}, {1.0f, 4, 500.0},
    };
    for (auto c : cases) {
        auto fx = std::make_unique<Effects>();
        ASSERT_TRUE(buildEffects(*fx, 44100.0, 44100.0));
        applyPhaserStages(*fx, 0.0f, 44100.0);  // start from two stages
        applyPhaserStages(*fx, c.v, 44100.0);
        fx->phaser.applyPending();
        EXPECT_EQ(fx->phaser.stageCount, c.stages) << c.v;
        if (c.preHz > 0.0) {
            // A low-pass with Q 0.8 passes its corner at a gain of Q.
            for (const VoiceFilter& f : fx->phaser.phaserPreFilter) {
                EXPECT_NEAR(sineGain(f, c.preHz, 44100.0), 0.8, 0.01) << c.v;
                EXPECT_NEAR(sineGain(f, c.preHz / 10.0, 44100.0), 1.0, 0.02) << c.v;
            }
        }
    }
}

TEST(Phaser, PreFilterRunsOnlyFromHalfStages) {
    auto fx = std::make_unique<Effects>();
    ASSERT_TRUE(buildEffects(*fx, 44100.0, 44100.0));
    float frame[2] = {0.3f, 0.3f};
    processPhaser(*fx, frame, 0.49f);
    EXPECT_EQ(fx->phaser.phaserPreFilter[0].x1, 0.0f);
    processPhaser(*fx, frame, 0.5f);
    EXPECT_NE(fx->phaser.phaserPreFilter[0].x1, 0.0f);
}

TEST(Phaser, FeedbackAndDryMixOnASteadyInput) {
    // Two allpass stages pass DC unchanged, so a steady x settles at
    // x + x / (1 - feedback).
    for (int stages : {0, 1}) {
        auto ph = builtPhaser();
        ph->setStages(static_cast<float>(stages));
        ph->applyPending();
        float frame[2] = {0.0f, 0.0f};
        for (int n = 0; n < 20000; ++n) {
            // process writes its result into the frame, so the input has to be set again for each
            // sample. With a feedback of 0.5 the channels settle at 0.6 and -0.3.
            frame[0] = 0.2f;
            frame[1] = -0.1f;
            ph->process(frame);
        }
        EXPECT_NEAR(frame[0], 0.2f + 0.2f / 0.5f, 1e-4f) << stages;
        EXPECT_NEAR(frame[1], -0.1f - 0.1f / 0.5f, 1e-4f) << stages;
    }
}

TEST(Phaser, ZeroWidthStandsStill) {
    auto ph = builtPhaser();
    ph->setWidth(0.0f);
    ph->applyPending();
    EXPECT_EQ(ph->minimum, ph->maximum);
    EXPECT_EQ(ph->increment, 0);
    ASSERT_TRUE(ph->configure(44100.0f, true));
    ph->applyPending();
    int64_t start = ph->position;
    EXPECT_EQ(start, ph->minimum);
    for (int n = 0; n < 10000; ++n) {
        float frame[2] = {0.1f, 0.1f};
        ph->process(frame);
        ASSERT_EQ(ph->position, start);
    }
}

TEST(Phaser, SweepFrequencyFollowsTheRate) {
    for (float rate : {1.0f, 0.25f, 0.0f}) {
        for (float sampleRate : {44100.0f, 96000.0f}) {
            auto ph = builtPhaser(sampleRate);
            ph->setRate(rate);
            ph->applyPending();
            std::vector<int> turns;
            int64_t previous = ph->increment;
            // A sweep turns twice a period, so the first to the third turn is one full period. At
            // rate 0 it runs at 0.1 / 4 = 0.025 Hz, 40 s a period; its third turn comes within 60
            // s, inside this limit of 100 s.
            int limit = static_cast<int>(sampleRate * 100.0f);
            for (int n = 0; n < limit && turns.size() < 3; ++n) {
                float frame[2] = {0.0f, 0.0f};
                ph->process(frame);
                if ((ph->increment > 0) != (previous > 0)) turns.push_back(n);
                previous = ph->increment;
            }
            ASSERT_EQ(turns.size(), 3u) << rate;
            double hz = sampleRate / static_cast<double>(turns[2] - turns[0]);
            double expected = (9.99 * rate + 0.1) / 4.0;
            EXPECT_NEAR(hz, expected, expected * 0.002) << rate << " at " << sampleRate;
        }
    }
}

// Both the position and the position plus kPhaserStageOffset have to stay in bounds. At 10.09 / 4
// Hz, one second holds about two and a half sweeps, so both turns are reached.
TEST(Phaser, FullWidthSweepStaysInsideTheTable) {
    auto ph = builtPhaser();
    EXPECT_EQ(fixedIntegerPart(ph->minimum), 788);
    EXPECT_EQ(fixedIntegerPart(ph->maximum) + kPhaserStageOffset, 2045);
    int lowest = 1 << 30, highest = -1;
    for (int n = 0; n < 44100; ++n) {
        float frame[2] = {0.0f, 0.0f};
        ph->process(frame);
        int p = fixedIntegerPart(ph->position);
        lowest = std::min(lowest, p);
        highest = std::max(highest, p + kPhaserStageOffset);
    }
    EXPECT_GE(lowest, 788);
    EXPECT_LE(highest, 2045);
}

TEST(Phaser, ConfigureRefusesRatesOutsideTheRange) {
    auto ph = builtPhaser();
    float before = ph->tables[ph->activeTable][2000];
    for (float rate : {500000.0f, 7999.0f, 0.0f}) {
        EXPECT_FALSE(ph->configure(rate, true)) << rate;
        EXPECT_FALSE(ph->hasPending());
        EXPECT_EQ(ph->sampleRate, 44100.0f);
    }
    EXPECT_EQ(ph->tables[ph->activeTable][2000], before);
}

TEST(Phaser, ReconfigurationReachesTheAudioSideOnlyBetweenSamples) {
    auto ph = builtPhaser();
    float frame[2] = {0.5f, 0.5f};
    // Fills the stages' history with nonzero values, so that a reset can be told from memory that
    // was empty all along.
    for (int n = 0; n < 100; ++n) ph->process(frame);
    const int table = ph->activeTable;
    int64_t position = ph->position;
    ASSERT_TRUE(ph->configure(96000.0f, true));
    ASSERT_TRUE(ph->setStages(0.0f));
    // Nothing the render reads has changed yet.
    EXPECT_EQ(ph->activeTable, table);
    EXPECT_EQ(ph->element.whole, 0);
    EXPECT_EQ(ph->stageCount, 4);
    EXPECT_EQ(ph->position, position);
    EXPECT_NE(ph->nodes[0].past[1][ph->newest], 0.0f);

    ph->process(frame);  // picked up after this sample
    EXPECT_NE(ph->activeTable, table);
    EXPECT_EQ(ph->element.whole, 1);  // one 44.1 kHz sample is 2.18 samples: one, and 1.18 interpolated
    EXPECT_EQ(ph->stageCount, 2);
    EXPECT_EQ(ph->nodes[0].past[1][ph->newest], 0.0f);
    EXPECT_NEAR(toDouble(ph->position), 0.462 * 1152 + 768, 1e-4);  // restarts at the centre
}

// NAN is in the list because it compares false with both limits: checking only for too low or too
// high would let it through.
TEST(Phaser, SettersRejectValuesOutsideTheirRange) {
    auto ph = builtPhaser();
    for (float v : {-0.01f, 1.01f, NAN}) {
        EXPECT_FALSE(ph->setWidth(v)) << v;
        EXPECT_FALSE(ph->setRate(v)) << v;
        EXPECT_FALSE(ph->setStages(v)) << v;
    }
    EXPECT_FALSE(ph->hasPending());
    EXPECT_EQ(ph->width, 1.0f);
    EXPECT_EQ(ph->rate, 1.0f);
}

TEST(Phaser, NewSweepSettingsKeepTheDirection) {
    auto ph = builtPhaser();
    // Turns the sweep round by hand; the new rate, taken over after one sample, may change the
    // step's size but not its sign.
    ph->increment = -ph->increment;
    ph->setRate(0.5f);
    float frame[2] = {0.0f, 0.0f};
    ph->process(frame);
    EXPECT_LT(ph->increment, 0);
}

TEST(Phaser, SettersOnAnotherThreadNeverDisturbTheRunningSweep) {
    auto ph = builtPhaser();
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 0; i < 2000; ++i) {
            float v = static_cast<float>(i % 11) / 10.0f;
            ph->setRate(v);
            ph->setWidth(v);
            ph->setStages(v);
            ph->setFeedback(0.9f * v);
            if (i % 100 == 0) ph->configure(i % 200 == 0 ? 48000.0f : 44100.0f, true);
        }
        done = true;
    });
    int samples = 0;
    // Runs for as long as the setter thread does, and for at least 1000 samples should that thread
    // finish early. The position and stage count are read only between samples, on the thread that
    // renders.
    while (!done || samples < 1000) {
        float frame[2] = {0.25f, -0.25f};
        ph->process(frame);
        int p = fixedIntegerPart(ph->position);
        ASSERT_GE(p, 0);
        ASSERT_LT(p + kPhaserStageOffset, kPhaserTableSize);
        ASSERT_TRUE(ph->stageCount == 2 || ph->stageCount == 4);
        ASSERT_TRUE(std::isfinite(frame[0]) && std::isfinite(frame[1]));
        ++samples;
    }
    setter.join();
}
