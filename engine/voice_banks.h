#pragma once
// The per-voice wavetable oscillators and voice filters, stored field by
// field so that the render's voice loop runs several slots per instruction.
// bank[i] is a view of slot i with the record's fields and operations; the
// formulas are the records' own (wave_osc.h, voice_filter.h).
#include <cstdint>

#include "engine/engine_sizes.h"
#include "engine/voice_filter.h"
#include "engine/wave_osc.h"

// Wavetable oscillators (WaveOsc); every one reads the same table, each at
// the band-limited column its pitch chooses (band: the column's first row
// in the table, band_columns.h). The stored phase is kept reduced to within
// one cycle when it is stored, which gives the same position as reducing it
// before use. The high-pass coefficient is kept for the rate and column it
// was made for, so that a tick divides only when one of them has changed.
struct WaveOscBank {
    const float* table = nullptr;
    uint32_t cycleLength = kCycleLength;
    alignas(16) double storedPhase[kVoiceSlots] = {};
    alignas(16) float position[kVoiceSlots] = {};
    alignas(16) float output[kVoiceSlots] = {};
    alignas(16) float highpassState[kVoiceSlots] = {};
    alignas(16) float cachedCoefficient[kVoiceSlots] = {};
    alignas(16) float cachedGain[kVoiceSlots] = {};
    int32_t column[kVoiceSlots] = {};
    alignas(16) int32_t band[kVoiceSlots] = {};
    float sampleRate[kVoiceSlots] = {};
    float cachedRate[kVoiceSlots] = {};
    int32_t cachedColumn[kVoiceSlots] = {};

    struct Slot {
        float& position;
        const float*& table;
        float& output;
        uint32_t& cycleLength;
        double& storedPhase;
        int32_t& column;
        int32_t& band;
        float& sampleRate;
        float& highpassState;
        float& cachedCoefficient;
        float& cachedGain;
        float& cachedRate;
        int32_t& cachedColumn;

        void noteOn(int32_t key) {
            column = key > kNoteColumns - 1 ? kNoteColumns - 1 : key;
            storedPhase = 0.0;
        }
        void clearState() {
            storedPhase = 0.0;
            output = 0.0f;
            highpassState = 0.0f;
        }
        float highpassCoefficient() {
            if (sampleRate != cachedRate || column != cachedColumn) {
                cachedRate = sampleRate;
                cachedColumn = column;
                const WaveHighPassDesign design = waveHighPassDesign(sampleRate, column);
                cachedCoefficient = design.coefficient;
                cachedGain = design.gain;
            }
            return cachedCoefficient;
        }
        // The output lags the phase argument by one sample.
        float tick(double phase) {
            if (cycleLength == 0) return 0.0f;
            const float s = readColumn(table, phase);
            const float coefficient = highpassCoefficient();
            output = waveHighPass(s, coefficient, cachedGain, highpassState);
            return output;
        }
        // The feedback modes: a table of their own, without the high-pass.
        float tickColumn(const float* shapeTable, double phase) {
            if (cycleLength == 0) return 0.0f;
            output = readColumn(shapeTable, phase);
            return output;
        }
        // The band column of `from` at the stored phase; stores the next.
        float readColumn(const float* from, double phase) {
            const double length = static_cast<double>(cycleLength);
            storedPhase = reduceRows(storedPhase, length);
            position = static_cast<float>(storedPhase);
            const int32_t i = waveRow(position, static_cast<int32_t>(cycleLength));
            const float a = from[band + i];
            const float b = from[band + i + 1];
            storedPhase = reduceRows(length * phase, length);
            return waveInterpolate(a, b, position, i);
        }
    };

    Slot operator[](int32_t i) {
        return {position[i], table, output[i], cycleLength, storedPhase[i], column[i], band[i], sampleRate[i],
                highpassState[i], cachedCoefficient[i], cachedGain[i], cachedRate[i], cachedColumn[i]};
    }
};

struct VoiceFilterBank {
    alignas(16) float b0[kVoiceSlots] = {};
    alignas(16) float b1[kVoiceSlots] = {};
    alignas(16) float b2[kVoiceSlots] = {};
    alignas(16) float a1[kVoiceSlots] = {};
    alignas(16) float a2[kVoiceSlots] = {};
    alignas(16) float y1[kVoiceSlots] = {};
    alignas(16) float y2[kVoiceSlots] = {};
    alignas(16) float x1[kVoiceSlots] = {};
    alignas(16) float x2[kVoiceSlots] = {};

    struct Slot {
        float &b0, &b1, &b2, &a1, &a2;
        float &y1, &y2, &x1, &x2;

        void design(double frequency, double sampleRate, double q, int type) {
            const BiquadCoefficients c = designBiquad(frequency, sampleRate, q, type);
            b0 = c.b0;
            b1 = c.b1;
            b2 = c.b2;
            a1 = c.a1;
            a2 = c.a2;
        }
        void clearState() { y1 = y2 = x1 = x2 = 0.0f; }
        float tick(float x) {
            x = clampUnit(x);
            const float y = biquadStep(x, b0, b1, b2, a1, a2, y1, y2, x1, x2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    Slot operator[](int32_t i) {
        return {b0[i], b1[i], b2[i], a1[i], a2[i], y1[i], y2[i], x1[i], x2[i]};
    }
};
