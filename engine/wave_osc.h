#pragma once
// Wavetable oscillator: reads one note column of the cycle table with linear
// interpolation, through a one-pole high-pass 20 semitones above the note.
#include <array>
#include <cstdint>

#include "engine/engine_sizes.h"

constexpr float kWaveOscTwoPi = 6.2831898f;
constexpr int32_t kWaveOscCutoffOffset = 32;  // noteFreq index above the column
constexpr int32_t kWaveOscNoteFreqSize = kNoteColumns + kWaveOscCutoffOffset;

// Entry k = 8.175798915636872 * 1.059463094359^k. It runs past note 127 so
// that every column's cutoff entry exists.
extern const std::array<float, kWaveOscNoteFreqSize> waveOscNoteFreq;

// x reduced by whole cycles into [0, length); the same value as subtracting
// length until x is below it (each such subtraction is exact).
inline double reduceRows(double x, double length) {
    if (x < length) return x;
    double r = x - static_cast<double>(static_cast<int64_t>(x / length)) * length;
    if (r < 0.0) r += length;
    else if (r >= length) r -= length;
    return r;
}

struct WaveOsc {
    float position = 0.0f;           // read position, in rows
    const float* table = nullptr;    // kCycleRows x kNoteColumns, row-major
    float output = 0.0f;
    uint32_t cycleLength = kCycleLength;
    double storedPhase = 0.0;        // rows, used by the next tick
    int32_t column = 0;
    float sampleRate = 44100.0f;
    float highpassState = 0.0f;

    void noteOn(int32_t key) {
        column = key > kNoteColumns - 1 ? kNoteColumns - 1 : key;
        storedPhase = 0.0;
    }

    void clearState() {
        storedPhase = 0.0;
        output = 0.0f;
    }

    // The output lags the phase argument by one sample.
    float tick(double phase) {
        if (cycleLength == 0) return 0.0f;
        const double length = static_cast<double>(cycleLength);
        storedPhase = reduceRows(storedPhase, length);
        position = static_cast<float>(storedPhase);
        int32_t i = static_cast<int32_t>(position);
        // A phase just below the cycle end rounds to it as a float; row
        // cycleLength (equal to row 0) is then the exact value.
        if (i >= static_cast<int32_t>(cycleLength)) i = static_cast<int32_t>(cycleLength) - 1;
        float a = table[i * kNoteColumns + column];
        float b = table[(i + 1) * kNoteColumns + column];
        float s = a + (b - a) * (position - static_cast<float>(i));
        float c = kWaveOscTwoPi / sampleRate * waveOscNoteFreq[column + kWaveOscCutoffOffset];
        highpassState += c * (s - highpassState);
        output = s - highpassState;
        storedPhase = length * phase;
        return output;
    }
};
