#pragma once
// Delay line with a linearly interpolated read point. The tiny offsets keep
// the buffer and the output away from denormals.
#include <vector>

constexpr float kDelayFill = 1e-28f;
constexpr float kDelayOffset = 1e-38f;

struct FractionalDelay {
    float frac = 0.0f, oneMinusFrac = 1.0f;
    int writeIndex = 0, readIndex = 0;
    int size = 0;  // capacity + 1
    float delay = 0.0f;
    float output = 0.0f;
    std::vector<float> buffer;

    // Allocates room for delays up to capacity samples. Off the audio thread.
    bool create(int capacity, float initialDelay);
    void clear();

    // Delays outside 0..size are ignored; above size - 1 the oldest sample is read.
    void setDelay(float x) {
        if (!(x >= 0.0f) || x > static_cast<float>(size)) return;
        float c;
        if (x > static_cast<float>(size - 1)) {
            delay = static_cast<float>(size - 1);
            c = static_cast<float>(writeIndex + 1);
        } else {
            delay = x;
            c = static_cast<float>(writeIndex) - x;
        }
        while (c < 0.0f) c += static_cast<float>(size);
        readIndex = static_cast<int>(c);
        frac = c - static_cast<float>(readIndex);
        oneMinusFrac = 1.0f - frac;
        // The oldest slot and rounding near a wrap can land on size itself.
        if (readIndex >= size) readIndex -= size;
    }

    float push(float x) {
        buffer[writeIndex] = x + kDelayOffset;
        if (++writeIndex == size) writeIndex = 0;
        int next = readIndex + 1;
        if (next == size) next = 0;
        output = buffer[readIndex] * oneMinusFrac + buffer[next] * frac;
        if (++readIndex == size) readIndex = 0;
        if (output < kDelayOffset && output > -kDelayOffset) output = 0.0f;
        return output - kDelayOffset;
    }
};
