#pragma once
// High shelf at 2300 Hz whose gain moves in whole-decibel steps from -12 dB
// to +12 dB, one step per 1/90 s toward the Brigthness target.
#include <cstdint>

#include "platform/os/lock.h"

constexpr int kShelfSteps = 25;
constexpr int kShelfMaxStep = 24;
constexpr int kShelfMovingBit = 4;
constexpr float kShelfStepSeconds = 0.011111111f;
constexpr float kShelfMinRate = 8000.0f;
constexpr float kShelfMaxRate = 384000.0f;

struct BrightnessShelf {
    float brightness = 0.5f;
    int32_t currentStep = 12;
    int32_t targetStep = 12;
    float w1 = 0.0f;
    float w2 = 0.0f;
    int32_t flags = 0;
    int32_t countdown = 490;
    int32_t stepInterval = 490;
    float sampleRate = 44100.0f;
    os::RecursiveLock lock;
    float shelfCoefficients[kShelfSteps][5] = {};  // b0, b1, b2, a1, a2 over a0

    BrightnessShelf();  // table for 44100 Hz

    void setBrightness(float p);
    // Rebuilds the table and snaps to the target; rates outside 8000..384000 are ignored.
    bool setShelfRate(float rate);
    void clearState() { w1 = w2 = 0.0f; }

    // Filters the left value and writes the result to both.
    void tick(float frame[2]) {
        const float* c = shelfCoefficients[currentStep];
        float w = frame[0] - c[3] * w1 - c[4] * w2;
        float y = c[0] * w + c[1] * w1 + c[2] * w2;
        w2 = w1;
        w1 = w;
        frame[0] = y;
        frame[1] = y;
        if (--countdown <= 0) advanceStep();
    }

private:
    void buildTable();
    void advanceStep();
};
