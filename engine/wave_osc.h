#pragma once
// The wavetable oscillator's steps (WaveOscBank holds the oscillators): it
// reads one note column of the cycle table with linear interpolation,
// through a one-pole high-pass 20 semitones above the note.
#include <array>
#include <cstdint>

#include "engine/engine_sizes.h"
#include "engine/one_pole.h"

constexpr float kWaveOscTwoPi = 6.2831898f;
constexpr int32_t kWaveOscCutoffOffset = 32;  // noteFreq index above the column
constexpr int32_t kWaveOscNoteFreqSize = kNoteColumns + kWaveOscCutoffOffset;
// The high-pass coefficient as designed up to the knee (keys up to about 81
// at 44.1 kHz); above it, where the cutoff nears half the sample rate, it
// bends towards the limit so that the filter stays a high-pass and the top
// keys keep their level.
constexpr float kWaveHighPassKnee = 0.4f;
constexpr float kWaveHighPassLimit = 0.75f;

// Entry k = 8.175798915636872 * 1.059463094359^k. It runs past note 127 so
// that every column's cutoff entry exists.
extern const std::array<float, kWaveOscNoteFreqSize> waveOscNoteFreq;

// x reduced by whole cycles into [0, length): for x at or above length the
// same value as subtracting length until x is below it, since every step
// here is exact. A negative x (only a negative violin phase offset gives
// one) is brought up into the cycle the same way, so the read stays inside
// the table.
inline double reduceRows(double x, double length) {
    if (x >= 0.0 && x < length) return x;
    constexpr double kGuess = 1.0 / kCycleLength;
    double r = x - static_cast<double>(static_cast<int64_t>(x * kGuess)) * length;
    while (r < 0.0) r += length;
    while (r >= length) r -= length;
    return r;
}

// Row i of the two interpolated rows at a position in [0, length]. A phase
// just below the cycle end rounds to it as a float; row length - 1 with a
// fraction of 1 then gives row length (equal to row 0) exactly.
inline int32_t waveRow(float position, int32_t length) {
    int32_t i = static_cast<int32_t>(position);
    return i >= length ? length - 1 : i;
}

inline float waveInterpolate(float a, float b, float position, int32_t row) {
    return a + (b - a) * (position - static_cast<float>(row));
}

struct WaveHighPassDesign {
    float coefficient;
    float gain;  // of the output: 1 at 44.1 kHz and below
};

// As designed at 44.1 kHz. There the one-pole with pole p is a bilinear
// high-pass with its corner at tan(pi fc / 44100) = (1 - p) / (1 + p), times
// 2p / (1 + p): above 44.1 kHz the one-pole takes the pole that puts its
// corner at the same fc, and the output gain makes up its own factor's
// difference, so that the filter answers as at 44.1 kHz (keeping the pole's
// decay instead left the top keys' harmonics up to 2 dB louder). Below
// 44.1 kHz the top keys' poles cannot be kept: the pole is matched and held
// by the same limit.
inline WaveHighPassDesign waveHighPassDesign(float sampleRate, int32_t column) {
    const float designed = kWaveOscTwoPi / kOnePoleReferenceRate * waveOscNoteFreq[column + kWaveOscCutoffOffset];
    const float limited = softLimitCoefficient(designed, kWaveHighPassKnee, kWaveHighPassLimit);
    if (sampleRate == kOnePoleReferenceRate) return {limited, 1.0f};
    if (sampleRate < kOnePoleReferenceRate)
        return {softLimitCoefficient(matchedCoefficient(limited, sampleRate), kWaveHighPassKnee, kWaveHighPassLimit),
                1.0f};
    const double pole = 1.0 - static_cast<double>(limited);
    const double corner = std::tan(std::atan((1.0 - pole) / (1.0 + pole)) * kOnePoleReferenceRate / sampleRate);
    const double kept = (1.0 - corner) / (1.0 + corner);
    const double gain = (pole / (1.0 + pole)) / (kept / (1.0 + kept));
    return {static_cast<float>(1.0 - kept), static_cast<float>(gain)};
}

// The value of a cycle column (kCycleRows rows) at `phase` cycles, without
// the oscillators' one-sample lag.
inline float readCycleColumn(const float* column, double phase) {
    constexpr double kLength = kCycleLength;
    const auto position = static_cast<float>(reduceRows(kLength * phase, kLength));
    const int32_t i = waveRow(position, kCycleLength);
    return waveInterpolate(column[i], column[i + 1], position, i);
}

// The one-pole high-pass 20 semitones above the note; returns the output.
// T: float, or a vector of floats for several oscillators at once.
template <typename T>
inline T waveHighPass(T s, T coefficient, T gain, T& state) {
    state += coefficient * (s - state);
    return gain * (s - state);
}
