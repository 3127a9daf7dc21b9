#pragma once
// Band-limited copies of the waveform cycles, read by the table modes so that
// a voice keeps every harmonic below half the sample rate and none above it.
//
// The wavetable's cycle is the same at every pitch: column h - 1 holds its
// mean and harmonics 1 to h, and the rate and pitch choose a column
// (waveBandOffset); those columns never depend on the rate.
//
// The feedback operators' shapes (the feedback sine's and the squared
// feedback's) depend on how many samples their feedback loop takes per
// cycle. Their sound at 44.1 kHz is the reference (operator_shapes.h): a
// note takes its octave's shape (the sine's blends the two octave middles
// around the note), and its column keeps the harmonics below half the
// present rate. The voices read these columns at every rate, 44.1 kHz too,
// so no harmonic folds back into the band; the engines at a rate share one
// copy of them (shape_column_cache.h).
#include <cstdint>

#include "engine/engine_sizes.h"
#include "engine/operator_shapes.h"

// The most harmonics a cycle of kCycleLength rows holds; the widest column is
// the whole cycle.
constexpr int32_t kBandColumns = kCycleLength / 2;
constexpr double kNoteZeroHz = 8.175798915636872;  // MIDI note 0

// columns: kBandColumns columns of kCycleRows rows each, one after another;
// row kCycleLength repeats row 0. Off the audio thread.
void buildBandColumns(const float* cycle, float* columns);

// columns: one column of kCycleRows rows per note 0 to kNoteColumns - 1, the
// note's shape with the harmonics below half of `rate`, for any pitch within
// a quarter tone of the note. Neither locks nor allocates (a change of rate
// on the audio thread may make them: shape_column_cache.h).
void buildShapeColumns(FeedbackShape shape, double rate, float* columns);

// Offset of the column holding the harmonics below half of `rate` for a
// fundamental of `hz`.
inline int32_t waveBandOffset(double hz, double rate) {
    const double harmonics = 0.5 * rate / hz;
    int32_t h = harmonics >= kBandColumns ? kBandColumns : static_cast<int32_t>(harmonics);
    if (h < 1) h = 1;
    return (h - 1) * kCycleRows;
}

// Offset of the shape column of the note nearest `hz`.
int32_t noteBandOffset(double hz);
