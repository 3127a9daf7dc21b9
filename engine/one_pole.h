#pragma once
// One-pole low-pass (or high-pass) record of the shared filter bank.
#include <cmath>
#include <complex>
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

constexpr float kOnePoleReferenceRate = 44100.0f;

// The coefficient 2*pi*f/fs as designed at 44.1 kHz, and at any other rate
// the one that keeps its pole's decay per second, so that the filter sounds
// the same at every rate (a coefficient of 1 or more has no such pole and
// keeps the plain formula).
inline float matchedCoefficient(float atReference, float sampleRate) {
    if (sampleRate == kOnePoleReferenceRate || !(atReference < 1.0f))
        return atReference * kOnePoleReferenceRate / sampleRate;
    return static_cast<float>(1.0 - std::pow(1.0 - static_cast<double>(atReference),
                                             static_cast<double>(kOnePoleReferenceRate) / sampleRate));
}

inline float onePoleCoefficient(float hz, float sampleRate) {
    if (sampleRate == kOnePoleReferenceRate) return kOnePoleTwoPi * hz / sampleRate;
    return matchedCoefficient(kOnePoleTwoPi * hz / kOnePoleReferenceRate, sampleRate);
}

struct OnePole {
    float state = 0.0f;
    float coefficient = 1.0f;
    float sampleRate = 44100.0f;
    int32_t mode = kOnePoleLowPass;
    float output = 0.0f;
    float next = 0.0f;

    float hz = 1000.0f;  // the cutoff, kept so that a new rate retunes it

    void setCutoff(float cutoff) {
        hz = cutoff;
        coefficient = onePoleCoefficient(cutoff, sampleRate);
    }
    void setSampleRate(float rate) {
        sampleRate = rate;
        setCutoff(hz);
    }

    // The low-pass output's response at hz.
    std::complex<double> lowPassResponse(double hz) const {
        const std::complex<double> zInverse = std::polar(1.0, -2.0 * M_PI * hz / sampleRate);
        const double c = coefficient;
        return c / (1.0 - (1.0 - c) * zInverse);
    }

    // Callers add kOnePoleOffset back to the result.
    float tick(float x) {
        next = state + (x - kOnePoleOffset - state) * coefficient;
        output = mode == kOnePoleHighPass ? x - state : next;
        state = next;
        return output;
    }
};
