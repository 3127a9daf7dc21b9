#pragma once
// Two cascaded state-variable stages (four poles); the low-pass output of the
// last stage run is the result. The stages integrate by the trapezoidal rule
// with the cutoff pre-warped: the analog filter through the bilinear
// transform, so the response is the same at every rate below the top of the
// band and falls to nothing at half the rate instead of rising there.
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>

constexpr float kSvfPi = 3.14159265f;
constexpr float kSvfLowestHz = 20.0f;
// Cutoffs are held below this share of the rate, where the low rates roll off.
constexpr float kSvfHighestShare = 0.45f;

// Zero or denormal values become exactly 0, so the states never run denormal.
inline float flushZeroExponent(float v) {
    return (std::bit_cast<uint32_t>(v) & 0x7f800000u) == 0 ? 0.0f : v;
}

// tan(pi * f / sampleRate), the cutoff held within the range the rate carries.
inline float svfCoefficient(float hz, float sampleRate) {
    const float top = kSvfHighestShare * sampleRate;
    const float f = hz > top ? top : (hz < kSvfLowestHz ? kSvfLowestHz : hz);
    return std::tan(kSvfPi * f / sampleRate);
}

struct StateVariableFilter {
    float s1 = 0.0f, s2 = 0.0f;  // first stage: the integrators' states
    float s3 = 0.0f, s4 = 0.0f;  // second stage
    float g = 0.0f;              // tan(pi * f / sampleRate)
    float k = 1.0f;              // damping, 1/Q
    float sampleRate = 44100.0f;
    float hz = 1000.0f;          // the cutoff, kept so that a new rate retunes it
    int poles = 4;
    float low = 0.0f, band = 0.0f;
    float low2 = 0.0f, band2 = 0.0f;
    // The stage's gains from g and k (a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2).
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    // The cutoff's slope at hz, for modulate.
    float gSlope = 0.0f, a1Slope = 0.0f;

    void setCutoff(float cutoff) {
        hz = cutoff;
        g = svfCoefficient(cutoff, sampleRate);
        updateGains();
    }
    void setDamping(float damping) {
        k = damping;
        updateGains();
    }
    void setSampleRate(float rate) {
        sampleRate = rate;
        setCutoff(hz);
    }
    // The cutoff moved to hz * ratio for a ratio near 1, by the first-order
    // terms of the design at hz: a per-sample modulation without a tangent.
    // setCutoff(hz) brings the design back.
    void modulate(float ratio) {
        const float d = ratio - 1.0f;
        const float gm = g + gSlope * d;
        a1 = baseA1 + a1Slope * d;
        a2 = gm * a1;
        a3 = gm * a2;
    }

    void clearStates() { s1 = s2 = s3 = s4 = 0.0f; }

    // The low-pass output's response at hz, as the design runs.
    std::complex<double> lowPassResponse(double hz) const {
        const std::complex<double> stage = 1.0 / stageDenominator(hz);
        return poles == 2 ? stage : stage * stage;
    }
    // The first stage's band output (processTwoPole) at hz.
    std::complex<double> bandPassResponse(double hz) const {
        return normalisedFrequency(hz) / stageDenominator(hz);
    }

    // First stage only; the brass and horn filters use its band output.
    float processTwoPole(float x) {
        const float v3 = x - s2;
        band = a1 * s1 + a2 * v3;
        low = s2 + a2 * s1 + a3 * v3;
        s1 = flushZeroExponent(2.0f * band - s1);
        s2 = flushZeroExponent(2.0f * low - s2);
        return band;
    }

    float process(float x) {
        processTwoPole(x);
        if (poles == 2) return low;
        const float v3 = low - s4;
        band2 = a1 * s3 + a2 * v3;
        low2 = s4 + a2 * s3 + a3 * v3;
        s3 = flushZeroExponent(2.0f * band2 - s3);
        s4 = flushZeroExponent(2.0f * low2 - s4);
        return low2;
    }

private:
    float baseA1 = 1.0f;

    // The bilinear transform's s at hz, over the pre-warped cutoff.
    std::complex<double> normalisedFrequency(double hz) const {
        const std::complex<double> zInverse = std::polar(1.0, -2.0 * M_PI * hz / sampleRate);
        return (1.0 - zInverse) / ((1.0 + zInverse) * static_cast<double>(g));
    }
    std::complex<double> stageDenominator(double hz) const {
        const std::complex<double> s = normalisedFrequency(hz);
        return s * s + static_cast<double>(k) * s + 1.0;
    }

    void updateGains() {
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
        baseA1 = a1;
        // dg/dratio = hz * dg/dhz = (pi hz / fs)(1 + g^2); da1/dg = -(2g + k) a1^2.
        const float top = kSvfHighestShare * sampleRate;
        gSlope = hz > top || hz < kSvfLowestHz ? 0.0f : kSvfPi * hz / sampleRate * (1.0f + g * g);
        a1Slope = -(2.0f * g + k) * a1 * a1 * gSlope;
    }
};
