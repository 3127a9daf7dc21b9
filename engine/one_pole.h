#pragma once
// One-pole low-pass (or high-pass) record of the shared filter bank.
#include <cmath>
#include <cstdint>

// Subtracted before and added back after filtering, so the state never
// settles on a denormal.
constexpr float kOnePoleOffset = 1.1754944e-38f;
constexpr float kOnePoleTwoPi = 6.28319f;
constexpr int32_t kOnePoleLowPass = 0;
constexpr int32_t kOnePoleHighPass = 1;

// A one-pole coefficient of 2*pi*f/fs held inside the stable range: below
// the knee it is left as it is; above, it bends smoothly (same slope at the
// knee) towards the limit, which it never reaches. Above 1 a one-pole
// overshoots and rings at half the sample rate, and from 2 on it diverges.
inline float softLimitCoefficient(float x, float knee, float limit) {
    if (!(x > knee)) return x;
    const float room = limit - knee;
    return knee + room * (1.0f - std::exp((knee - x) / room));
}

struct OnePole {
    float state = 0.0f;
    float coefficient = 1.0f;
    float sampleRate = 44100.0f;
    int32_t mode = kOnePoleLowPass;
    float output = 0.0f;
    float next = 0.0f;

    void setCutoff(float hz) { coefficient = kOnePoleTwoPi * hz / sampleRate; }

    // Callers add kOnePoleOffset back to the result.
    float tick(float x) {
        next = state + (x - kOnePoleOffset - state) * coefficient;
        output = mode == kOnePoleHighPass ? x - state : next;
        state = next;
        return output;
    }
};
