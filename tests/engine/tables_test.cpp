#include <cmath>
#include <gtest/gtest.h>

#include "engine/module_fm_op.h"
#include "engine/note_freq_table.h"
#include "engine_fixture.h"

TEST(CycleTable, TellingRows) {
    auto e = builtEngine();
    struct Row { int r; float v; } rows[] = {
        {0, -0.004425f}, {1, -0.420515f}, {2, -0.709494f}, {3, -0.853633f}, {7, -0.996399f},
        {25, -0.765221f}, {26, -0.724418f}, {50, -0.434523f}, {100, -0.047761f}, {125, 0.054323f},
        {126, 0.084658f}, {150, 0.129734f}, {180, 0.222541f}, {200, 0.174108f}, {300, 0.174932f},
        {390, 0.141697f}, {395, 0.106662f}, {399, 0.017762f}, {400, -0.004425f},
    };
    for (auto row : rows) EXPECT_EQ(e->cycleTable[row.r], row.v) << row.r;
}

TEST(CycleTable, Shape) {
    auto e = builtEngine();
    const float* t = e->cycleTable;
    double sum = 0.0;
    int lowest = 0, highest = 0;
    for (int r = 0; r < kCycleRows; ++r) {
        sum += t[r];
        if (t[r] < t[lowest]) lowest = r;
        if (t[r] > t[highest]) highest = r;
    }
    EXPECT_EQ(lowest, 7);
    EXPECT_EQ(highest, 180);
    EXPECT_NEAR(sum / kCycleRows, -0.00034, 1e-5);
    for (int r = 181; r <= 390; ++r) {
        EXPECT_GE(t[r], 0.11f) << r;
        EXPECT_LT(t[r], t[180]) << r;
    }
    // The ramp's kinks: every 25 rows the step up is larger than its neighbours.
    for (int p = 25; p <= 375; p += 25) {
        if (p == 200) continue;
        EXPECT_GT(t[p + 1] - t[p], (t[p] - t[p - 1]) + 0.005f) << p;
    }
}

namespace {

// Amplitude of harmonic h of a cycle of kCycleLength rows.
double harmonicAmplitude(const float* cycle, int h) {
    double re = 0.0, im = 0.0;
    for (int r = 0; r < kCycleLength; ++r) {
        re += cycle[r] * std::cos(2.0 * M_PI * h * r / kCycleLength);
        im += cycle[r] * std::sin(2.0 * M_PI * h * r / kCycleLength);
    }
    return 2.0 * std::hypot(re, im) / kCycleLength;
}

}  // namespace

TEST(CycleTable, TheWidestBandColumnIsTheCycle) {
    auto e = builtEngine();
    const float* widest = e->waveBands + (kBandColumns - 1) * kCycleRows;
    for (int r = 0; r < kCycleRows; ++r) ASSERT_NEAR(widest[r], e->cycleTable[r], 2e-6) << r;
}

TEST(CycleTable, EachBandColumnKeepsItsHarmonicsAndDropsTheRest) {
    auto e = builtEngine();
    const float* widest = e->waveBands + (kBandColumns - 1) * kCycleRows;
    for (int columnHarmonics : {1, 2, 5, 10, 40, 120}) {
        const float* column = e->waveBands + (columnHarmonics - 1) * kCycleRows;
        EXPECT_EQ(column[kCycleLength], column[0]) << columnHarmonics;
        for (int h = 1; h <= 150; ++h) {
            const double expected = h <= columnHarmonics ? harmonicAmplitude(widest, h) : 0.0;
            ASSERT_NEAR(harmonicAmplitude(column, h), expected, 1e-6) << columnHarmonics << " harmonic " << h;
        }
    }
}

namespace {

// The settled output of a feedback operator playing `note` at `rate`, sample
// by sample, against its column read at the same phases.
double shapeColumnRmsError(const EngineState& e, FeedbackShape shape, int note, double rate) {
    const double step = 440.0 * std::pow(2.0, (note - 69) / 12.0) / rate;
    const float* column = (shape == FeedbackShape::squared ? e.squaredBands : e.sineBands) + note * kCycleRows;
    ModuleFMop op;
    double phase = 0.0, squares = 0.0;
    const int settle = static_cast<int>(20.0 / step), count = static_cast<int>(4.0 / step);
    for (int s = 0; s < settle + count; ++s) {
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
        const float p = static_cast<float>(phase);
        const float y = shape == FeedbackShape::squared ? op.tickSquaredFeedback(p) : op.tickFeedbackSine(p);
        if (s < settle) continue;
        const double row = phase * kCycleLength;
        const int i = static_cast<int>(row);
        const double d = y - (column[i] + (column[i + 1] - column[i]) * (row - i));
        squares += d * d;
    }
    return std::sqrt(squares / count);
}

}  // namespace

TEST(CycleTable, FeedbackColumnsAreTheOperatorsOwnShapeAt44k) {
    // A column is the operator's settled shape at 44.1 kHz at its octave's
    // middle, less the harmonics above half the rate: the notes there play
    // the operators' own sound, at 48 kHz too.
    auto e = builtEngine();
    auto at48 = builtEngine(48000.0);
    for (int note : {29, 41, 53, 65}) {
        EXPECT_LT(shapeColumnRmsError(*e, FeedbackShape::squared, note, 44100.0), 0.01) << note;
        EXPECT_LT(shapeColumnRmsError(*e, FeedbackShape::sine, note, 44100.0), 0.01) << note;
        EXPECT_LT(shapeColumnRmsError(*at48, FeedbackShape::sine, note, 44100.0), 0.01) << note;
    }
    // Each column keeps what lies below half the rate: none of note 96's
    // 11th harmonic (23 kHz), its 9th (the squared shape has odd harmonics only).
    const float* top = e->squaredBands + 96 * kCycleRows;
    EXPECT_LT(harmonicAmplitude(top, 11), 1e-6);
    EXPECT_GT(harmonicAmplitude(top, 9), 1e-3);
}

TEST(NoiseTable, BoundedWithoutTinyValues) {
    auto e = builtEngine();
    double energy = 0.0;
    for (float v : e->noiseTable) {
        ASSERT_LE(std::fabs(v), 1.0f);
        ASSERT_TRUE(v == 0.0f || std::fabs(v) >= 1e-19f);
        energy += double(v) * v;
    }
    EXPECT_GT(energy / kNoiseTableSize, 1e-5) << "the noise is not silent";
}

TEST(NoiseTable, IsBandLimited) {
    // Two band edges at 250..630 Hz and 3500..4500 Hz: little energy at DC or near Nyquist.
    auto e = builtEngine();
    const float* n = e->noiseTable;
    double mean = 0.0, total = 0.0, diff = 0.0;
    for (int k = 0; k < kNoiseTableSize; ++k) {
        mean += n[k];
        total += double(n[k]) * n[k];
        if (k > 0) diff += double(n[k] - n[k - 1]) * (n[k] - n[k - 1]);
    }
    mean /= kNoiseTableSize;
    EXPECT_LT(std::fabs(mean), 0.01 * std::sqrt(total / kNoiseTableSize));
    // White noise would give diff/total = 2; the gentle low-passes take a good part off.
    EXPECT_LT(diff / total, 1.0);
}

TEST(NoiseTable, FiniteAtEveryBuildRateAndNoLouderThanFourfold) {
    // Built below about 14 kHz the 4500 Hz pass diverged; at 16 kHz it rang
    // at half the rate and the breath came out eleven times as loud.
    auto rmsAt = [](double rate) {
        auto e = builtEngine(rate);
        double sum = 0.0;
        for (float v : e->noiseTable) {
            EXPECT_TRUE(std::isfinite(v)) << rate;
            EXPECT_LE(std::fabs(v), 1.0f) << rate;
            sum += double(v) * v;
        }
        return std::sqrt(sum / kNoiseTableSize);
    };
    const double ordinary = rmsAt(44100.0);
    for (double rate : {8000.0, 11025.0, 14000.0, 16000.0, 22050.0, 32000.0, 48000.0, 96000.0, 192000.0}) {
        const double level = rmsAt(rate);
        EXPECT_LT(level, 4.0 * ordinary) << rate;
        EXPECT_GT(level, 0.25 * ordinary) << rate;
    }
}

TEST(NoiseTable, FollowsTheGenerator) {
    auto a = builtEngine();
    auto b = std::make_unique<EngineState>();
    b->random.seed(12345);
    buildEngine(*b, 44100.0);
    EXPECT_NE(a->noiseTable[100], b->noiseTable[100]);
}

TEST(NoteFreqTable, StandardTuning) {
    EXPECT_NEAR(noteFreqTable[0], 8.1758f, 1e-4f);
    EXPECT_FLOAT_EQ(noteFreqTable[69], 440.0f);
    EXPECT_NEAR(noteFreqTable[127], 12543.854f, 1e-3f);
}

TEST(NoteBandOffset, TheColumnOfTheNearestNoteInPitch) {
    // The nearest note by 12 log2(hz / note 0's hz), rounded, within 0..127;
    // most telling next to the half-way pitches between two notes.
    auto nearest = [](double hz) {
        const double note = std::round(12.0 * std::log2(hz / kNoteZeroHz));
        return static_cast<int>(std::fmin(std::fmax(note, 0.0), kNoteColumns - 1.0));
    };
    for (int k = -3; k < kNoteColumns + 3; ++k) {
        const double between = kNoteZeroHz * std::pow(2.0, (k + 0.5) / 12.0);
        for (double hz : {between, std::nextafter(between, 0.0), std::nextafter(between, 1e9), between * (1.0 + 1e-12),
                          between * (1.0 - 1e-12), between * (1.0 + 2e-9), between * (1.0 - 2e-9),
                          between * std::pow(2.0, 0.25 / 12.0), between * std::pow(2.0, -0.25 / 12.0)})
            ASSERT_EQ(noteBandOffset(hz), nearest(hz) * kCycleRows) << k << " " << hz;
    }
    for (double hz : {0.0, -5.0, std::nan(""), 1e-300, HUGE_VAL, 1e7}) {
        const int expected = hz > 0.0 ? nearest(hz) : 0;
        EXPECT_EQ(noteBandOffset(hz), expected * kCycleRows) << hz;
    }
}
