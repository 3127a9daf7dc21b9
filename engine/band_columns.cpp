#include "engine/band_columns.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/operator_shapes.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kQuarter = kCycleLength / 4;
constexpr double kNegligibleHarmonic = 1e-7;
// A column serves pitches up to a quarter tone above its note.
const double kQuarterTone = std::pow(2.0, 1.0 / 24.0);

struct Harmonics {
    double mean = 0.0;
    double re[kBandColumns + 1] = {};
    double im[kBandColumns + 1] = {};
};

struct Cosines {
    double value[kCycleLength];
    Cosines() {
        for (int32_t r = 0; r < kCycleLength; ++r) value[r] = std::cos(kTwoPi * r / kCycleLength);
    }
    // sin x = cos(x - a quarter cycle)
    double sinAt(int32_t n) const { return value[n < kQuarter ? n + 3 * kQuarter : n - kQuarter]; }
};

// Steps through the rows of harmonic h: the index of h * r in the cycle.
inline int32_t nextIndex(int32_t n, int32_t h) {
    n += h;
    return n >= kCycleLength ? n - kCycleLength : n;
}

const Cosines& cosines() {
    static const Cosines table;
    return table;
}

Harmonics harmonicsOf(const float* cycle) {
    const Cosines& c = cosines();
    Harmonics out;
    for (int32_t r = 0; r < kCycleLength; ++r) out.mean += cycle[r];
    out.mean /= kCycleLength;
    for (int32_t h = 1; h <= kBandColumns; ++h) {
        double a = 0.0, b = 0.0;
        for (int32_t r = 0, n = 0; r < kCycleLength; ++r, n = nextIndex(n, h)) {
            a += cycle[r] * c.value[n];
            b += cycle[r] * c.sinAt(n);
        }
        // The top harmonic of an even-length cycle is real and counted once.
        const double scale = h == kBandColumns ? 1.0 / kCycleLength : 2.0 / kCycleLength;
        out.re[h] = a * scale;
        out.im[h] = b * scale;
    }
    return out;
}

double noteHz(int32_t note) { return kNoteZeroHz * std::pow(2.0, note / 12.0); }

int32_t harmonicsBelowHalf(double rate, double hz) {
    const double h = 0.5 * rate / hz;
    return h >= kBandColumns ? kBandColumns : static_cast<int32_t>(h);
}

}  // namespace

void buildBandColumns(const float* cycle, float* columns) {
    const Harmonics x = harmonicsOf(cycle);
    const Cosines& c = cosines();
    // Each column is the one before with one harmonic more.
    double sum[kCycleLength];
    for (int32_t r = 0; r < kCycleLength; ++r) sum[r] = x.mean;
    for (int32_t h = 1; h <= kBandColumns; ++h) {
        float* column = columns + (h - 1) * kCycleRows;
        for (int32_t r = 0, n = 0; r < kCycleLength; ++r, n = nextIndex(n, h)) {
            sum[r] += x.re[h] * c.value[n] + x.im[h] * c.sinAt(n);
            column[r] = static_cast<float>(sum[r]);
        }
        column[kCycleLength] = column[0];
    }
}

namespace {

// One harmonic's cosines and sines at the cycle's rows, shared by the
// columns being built: their sums then run over contiguous rows.
struct HarmonicRows {
    double cos[kCycleLength];
    double sin[kCycleLength];
    void fill(const Cosines& c, int32_t h) {
        for (int32_t r = 0, n = 0; r < kCycleLength; ++r, n = nextIndex(n, h)) {
            cos[r] = c.value[n];
            sin[r] = c.sinAt(n);
        }
    }
};

// What a note's blended column takes from the two octave shapes around it.
struct Blend {
    const OperatorShape* a = nullptr;
    const OperatorShape* b = nullptr;
    double wa = 0.0;
    int32_t want = 0;
};

Blend blendOf(FeedbackShape shape, double rate, int32_t k) {
    const double middle = (k - 5.5) / 12.0;  // in octaves from octave 0's middle
    const int32_t below = static_cast<int32_t>(std::floor(middle));
    const double t = middle - below;
    Blend n;
    n.a = &operatorShape(shape, below);
    n.b = &operatorShape(shape, below + 1);
    n.wa = below < 0 ? 0.0 : (below + 1 >= kShapeOctaves ? 1.0 : 1.0 - t);
    n.want = std::min(n.a->count, harmonicsBelowHalf(rate, noteHz(k) * kQuarterTone));
    return n;
}

// Columns built side by side (their sums on the stack: this may run on the
// audio thread when the host changes the rate).
constexpr int32_t kNotesAtOnce = 8;
static_assert(kNoteColumns % kNotesAtOnce == 0, "whole groups of notes");

// The sine's shape changes audibly within an octave: each note takes the
// shapes of the two octave middles around it, weighted by its distance.
// Every column adds its harmonics in rising order.
void buildBlendedColumns(FeedbackShape shape, double rate, float* columns) {
    const Cosines& c = cosines();
    HarmonicRows rows;
    double sum[kNotesAtOnce][kCycleLength];
    for (int32_t first = 0; first < kNoteColumns; first += kNotesAtOnce) {
        Blend notes[kNotesAtOnce];
        int32_t most = 0;
        for (int32_t j = 0; j < kNotesAtOnce; ++j) {
            const Blend& n = notes[j] = blendOf(shape, rate, first + j);
            most = std::max(most, n.want);
            const double mean = n.wa * n.a->mean + (1.0 - n.wa) * n.b->mean;
            for (int32_t r = 0; r < kCycleLength; ++r) sum[j][r] = mean;
        }
        for (int32_t h = 1; h <= most; ++h) {
            rows.fill(c, h);
            for (int32_t j = 0; j < kNotesAtOnce; ++j) {
                const Blend& n = notes[j];
                if (h > n.want) continue;
                // Past the upper shape's harmonics the lower one's stand alone.
                const bool both = h <= n.b->count;
                const double w = both ? n.wa : 1.0;
                const double re = w * n.a->re[h - 1] + (both ? (1.0 - w) * n.b->re[h - 1] : 0.0);
                const double im = w * n.a->im[h - 1] + (both ? (1.0 - w) * n.b->im[h - 1] : 0.0);
                double* s = sum[j];
                for (int32_t r = 0; r < kCycleLength; ++r) s[r] += re * rows.cos[r] + im * rows.sin[r];
            }
        }
        for (int32_t j = 0; j < kNotesAtOnce; ++j) {
            float* column = columns + (first + j) * kCycleRows;
            for (int32_t r = 0; r < kCycleLength; ++r) column[r] = static_cast<float>(sum[j][r]);
            column[kCycleLength] = column[0];
        }
    }
}

}  // namespace

void buildShapeColumns(FeedbackShape shape, double rate, float* columns) {
    if (shape == FeedbackShape::sine) {
        buildBlendedColumns(shape, rate, columns);
        return;
    }
    const Cosines& c = cosines();
    double sum[kCycleLength];
    for (int32_t octave = 0; octave * 12 < kNoteColumns; ++octave) {
        const OperatorShape& x = operatorShape(shape, octave);
        const int32_t first = octave * 12;
        const int32_t last = std::min(first + 11, kNoteColumns - 1);
        // From the octave's top note down, each column is the one above with
        // the harmonics its lower pitch adds.
        for (int32_t r = 0; r < kCycleLength; ++r) sum[r] = x.mean;
        int32_t have = 0;
        for (int32_t k = last; k >= first; --k) {
            const int32_t want = std::min(x.count, harmonicsBelowHalf(rate, noteHz(k) * kQuarterTone));
            for (int32_t h = have + 1; h <= want; ++h) {
                const double re = x.re[h - 1], im = x.im[h - 1];
                // The squared shape's even harmonics are next to nothing (half its
                // cycle is the other half inverted): far under a float's step.
                if (std::fabs(re) + std::fabs(im) < kNegligibleHarmonic) continue;
                for (int32_t r = 0, n = 0; r < kCycleLength; ++r, n = nextIndex(n, h))
                    sum[r] += re * c.value[n] + im * c.sinAt(n);
            }
            have = std::max(have, want);
            float* column = columns + k * kCycleRows;
            for (int32_t r = 0; r < kCycleLength; ++r) column[r] = static_cast<float>(sum[r]);
            column[kCycleLength] = column[0];
        }
    }
}

namespace {

// The nearest note by its logarithm.
int32_t nearestNote(double hz) {
    const double note = std::round(12.0 * std::log2(hz / kNoteZeroHz));
    return note < 0.0 ? 0 : note > kNoteColumns - 1 ? kNoteColumns - 1 : static_cast<int32_t>(note);
}

// The frequencies half way (in pitch) between neighbouring notes, and how
// many lie at or below the start of each bucket of 1/32 of an octave (by
// the exponent and the top five bits of the frequency's mantissa): a bucket
// is under a semitone wide, so a frequency in it has that many or one more
// below it. The voices choose their columns every stretch; this costs a
// fraction of the logarithm. Made when the library loads.
constexpr int32_t kBucketBits = 5;
constexpr int32_t kLowestExponent = 3;    // 8 Hz: every boundary lies above
constexpr int32_t kHighestExponent = 13;  // up to 16384 Hz: every boundary lies below
constexpr int32_t kBuckets = (kHighestExponent - kLowestExponent + 1) << kBucketBits;

struct NoteBoundaries {
    double hz[kNoteColumns - 1];
    int16_t below[kBuckets];
    NoteBoundaries() {
        for (int32_t k = 0; k + 1 < kNoteColumns; ++k) hz[k] = kNoteZeroHz * std::pow(2.0, (k + 0.5) / 12.0);
        for (int32_t n = 0; n < kBuckets; ++n) {
            const double start = std::ldexp(1.0 + (n & ((1 << kBucketBits) - 1)) / double(1 << kBucketBits),
                                            kLowestExponent + (n >> kBucketBits));
            below[n] = static_cast<int16_t>(std::upper_bound(hz, hz + kNoteColumns - 1, start) - hz);
        }
    }
    // How many boundaries lie at or below hz (> 0).
    int32_t count(double hz) const {
        const uint64_t bits = std::bit_cast<uint64_t>(hz);
        const int32_t exponent = static_cast<int32_t>(bits >> 52) - 1023;
        if (exponent < kLowestExponent) return 0;
        if (exponent > kHighestExponent) return kNoteColumns - 1;
        const int32_t n = ((exponent - kLowestExponent) << kBucketBits) |
                          static_cast<int32_t>((bits >> (52 - kBucketBits)) & ((1 << kBucketBits) - 1));
        const int32_t k = below[n];
        return k < kNoteColumns - 1 && hz >= this->hz[k] ? k + 1 : k;
    }
};
const NoteBoundaries kNoteBoundaries;

// Closer than this (relative) to a boundary, the logarithm decides: the
// two ways agree everywhere else by a wide margin.
constexpr double kNearBoundary = 1e-9;

}  // namespace

int32_t noteBandOffset(double hz) {
    if (!(hz > 0.0)) return 0;
    const double* b = kNoteBoundaries.hz;
    const int32_t k = kNoteBoundaries.count(hz);
    const bool near = (k > 0 && hz < b[k - 1] * (1.0 + kNearBoundary)) ||
                      (k < kNoteColumns - 1 && hz > b[k] * (1.0 - kNearBoundary));
    return (near ? nearestNote(hz) : k) * kCycleRows;
}
