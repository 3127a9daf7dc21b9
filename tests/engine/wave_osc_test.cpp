#include <cmath>
#include <gtest/gtest.h>

#include "tests/engine/filter_response.h"
#include <random>

#include "engine/master_phase.h"
#include "engine_fixture.h"

TEST(ReduceRows, SameAsRepeatedSubtraction) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> phase(0.0, 256.0);
    for (int n = 0; n < 20000; ++n) {
        double x = 400.0 * phase(rng);
        double expected = x;
        while (expected >= 400.0) expected -= 400.0;
        ASSERT_EQ(reduceRows(x, 400.0), expected) << x;
    }
    for (double x : {0.0, 399.99999999999994, 400.0, 800.0, 51200.0, 102399.99999999999})
        EXPECT_EQ(reduceRows(x, 400.0), std::fmod(x, 400.0)) << x;
    for (double x : {0.0, 12.5, 1000.25, 77777.0})
        EXPECT_EQ(reduceRows(x, 7.0), std::fmod(x, 7.0)) << "any cycle length: " << x;
    // Negative positions wrap up into the cycle.
    EXPECT_EQ(reduceRows(-100.0, 400.0), 300.0);
    EXPECT_EQ(reduceRows(-800.0, 400.0), 0.0);
    EXPECT_EQ(reduceRows(-0.5, 400.0), 399.5);
}

namespace {

// The high-pass coefficient 2 pi f / 44100 of a column, its cutoff f the
// frequency of MIDI note column + 32 (20 semitones above the column's
// pitch); at other rates the coefficient with the same pole.
double columnCoefficient(int column, double rate) {
    const double atReference = 2.0 * M_PI * 440.0 * std::pow(2.0, (column + 32 - 69) / 12.0) / 44100.0;
    return rate == 44100.0 ? atReference : 1.0 - std::pow(1.0 - atReference, 44100.0 / rate);
}

}  // namespace

TEST(WaveOsc, ReadsTheColumnOneSampleLate) {
    auto e = builtEngine();
    auto osc = e->voiceOscA[0];
    osc.noteOn(40);
    EXPECT_EQ(osc.column, 40);
    osc.tick(0.5);  // reads row 0, stores row 200 for the next tick
    float before = osc.highpassState;
    float s = e->cycleTable[200];
    double c = columnCoefficient(40, 44100.0);
    float out = osc.tick(0.0);
    EXPECT_NEAR(out, s - (before + c * (s - before)), 1e-6);
}

TEST(WaveOsc, InterpolatesBetweenRows) {
    auto e = builtEngine();
    auto osc = e->voiceOscA[0];
    osc.noteOn(0);
    osc.tick(1.25 / 400.0);  // row 1.25 next
    osc.highpassState = 0.0f;
    float expected = e->cycleTable[1] + (e->cycleTable[2] - e->cycleTable[1]) * 0.25f;
    EXPECT_NEAR(osc.tick(0.0), expected - columnCoefficient(0, 44100.0) * expected, 1e-6);
}

TEST(WaveOsc, HighPhasesAndTheCycleEnd) {
    auto e = builtEngine();
    auto osc = e->voiceOscA[0];
    osc.noteOn(200);
    EXPECT_EQ(osc.column, 127);
    // 128 cycles and a phase a hair below the cycle end both stay inside the table.
    for (double phase : {128.0, 127.99999999, 255.999999999, 1.0 - 1e-12}) {
        osc.tick(phase);
        float out = osc.tick(0.0);
        EXPECT_TRUE(std::isfinite(out)) << phase;
        EXPECT_LT(osc.position, 400.0f + 1e-3f);
    }
}

TEST(WaveOsc, EmptyCycleGivesSilence) {
    auto e = builtEngine();
    e->voiceOscA.cycleLength = 0;
    EXPECT_EQ(e->voiceOscA[3].tick(0.3), 0.0f);
}

TEST(WaveOsc, TheHighPassAnswersAsAt44kAtHigherRates) {
    // Keeping the 44.1 kHz pole's decay instead left the harmonics above the
    // corner up to 2 dB louder at 96 kHz for the keys around 72. Column 84's
    // corner (6.6 kHz) sits where the two rates' bilinear warps part.
    struct Case {
        int column;
        double toleranceDb;
    } cases[] = {{36, 0.25}, {48, 0.25}, {60, 0.25}, {72, 0.25}, {84, 0.7}};
    for (const Case& c : cases) {
        const int column = c.column;
        const WaveHighPassDesign reference = waveHighPassDesign(44100.0f, column);
        for (float rate : {48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
            const WaveHighPassDesign design = waveHighPassDesign(rate, column);
            for (double hz : {200.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0, 16000.0}) {
                float atReference = 0.0f, atRate = 0.0f;
                const double want = measuredGainDb(
                    [&](float x) { return waveHighPass(x, reference.coefficient, reference.gain, atReference); }, hz,
                    44100.0);
                const double got = measuredGainDb(
                    [&](float x) { return waveHighPass(x, design.coefficient, design.gain, atRate); }, hz, rate);
                EXPECT_NEAR(got, want, c.toleranceDb) << "column " << column << ", " << hz << " Hz at " << rate;
            }
        }
    }
}

TEST(WaveOsc, CoefficientStaysAStableHighPassAtEveryColumnAndRate) {
    // 2 pi f / fs passes 1 (where the one-pole's high-pass output vanishes)
    // for the top columns at 44.1 kHz, and 2 (divergence) at low rates.
    auto e = builtEngine();
    auto osc = e->voiceOscA[0];
    for (float rate : {8000.0f, 22050.0f, 44100.0f, 192000.0f}) {
        float previous = 0.0f;
        for (int column = 0; column < kNoteColumns; ++column) {
            osc.noteOn(column);
            osc.sampleRate = rate;
            osc.tick(0.0);
            const float c = osc.cachedCoefficient;
            EXPECT_GT(c, 0.0f) << column << " at " << rate;
            EXPECT_LT(c, 0.8f) << column << " at " << rate;
            EXPECT_GE(c, previous) << "rises with the note: " << column << " at " << rate;
            previous = c;
        }
    }
}

TEST(MasterPhase, AdvancesByTheTopOctave) {
    auto e = builtEngine();
    advanceMasterPhases(*e);
    EXPECT_EQ(e->masterPhase[9], 27.50000000001 / 44100.0);
    EXPECT_EQ(e->masterPhase[0], 16.35159783132 / 44100.0);
    e->pitchFactor = 2.0;
    advanceMasterPhases(*e);
    EXPECT_DOUBLE_EQ(e->masterPhase[9], 3.0 * 27.50000000001 / 44100.0);
}

TEST(MasterPhase, WrapsOnceIntoUnitRange) {
    auto e = builtEngine();
    e->masterPhase[9] = 0.99999;
    advanceMasterPhases(*e);
    EXPECT_NEAR(e->masterPhase[9], 0.99999 + 27.5 / 44100.0 - 1.0, 1e-12);
    for (int n = 0; n < 100000; ++n) advanceMasterPhases(*e);
    for (double p : e->masterPhase) {
        EXPECT_GE(p, 0.0);
        EXPECT_LT(p, 1.0);
    }
}

TEST(MasterPhase, OctavesArePhaseLocked) {
    auto e = builtEngine();
    for (int n = 0; n < 12345; ++n) advanceMasterPhases(*e);
    e->voiceSemitone[0] = e->voiceSemitone[1] = 9;
    e->voiceOctaveFactor[0] = 4.0;
    e->voiceOctaveFactor[1] = 32.0;
    EXPECT_EQ(voicePhase(*e, 1), 8.0 * voicePhase(*e, 0));
}
