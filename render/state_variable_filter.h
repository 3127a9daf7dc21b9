#pragma once
// Two cascaded state-variable stages (four poles); the low-pass output of the
// last stage run is the result.
#include <bit>
#include <cstdint>

constexpr float kSvfTwoPi = 6.28319f;
constexpr float kSvfMinCoefficient = 0.03f;
constexpr float kSvfMaxCoefficient = 0.998f;

// Zero or denormal values become exactly 0, so the states never run denormal.
inline float flushZeroExponent(float v) {
    return (std::bit_cast<uint32_t>(v) & 0x7f800000u) == 0 ? 0.0f : v;
}

// 2*pi*f / sampleRate, kept inside the range where the stages stay stable.
inline float svfCoefficient(float hz, float sampleRate) {
    float g = kSvfTwoPi * hz / sampleRate;
    if (g > kSvfMaxCoefficient) g = kSvfMaxCoefficient;
    else if (g < kSvfMinCoefficient) g = kSvfMinCoefficient;
    return g;
}

struct StateVariableFilter {
    float s1 = 0.0f, s2 = 0.0f;  // first stage: band, low
    float s3 = 0.0f, s4 = 0.0f;  // second stage: band, low
    float g = kSvfMinCoefficient;
    float k = 1.0f;              // damping, 1/Q
    float sampleRate = 44100.0f;
    int poles = 4;
    float low = 0.0f, band = 0.0f;
    float low2 = 0.0f, band2 = 0.0f;

    void setCutoff(float hz) { g = svfCoefficient(hz, sampleRate); }

    void clearStates() { s1 = s2 = s3 = s4 = 0.0f; }

    // First stage only; the brass and horn filters use its band output.
    float processTwoPole(float x) {
        float hp = x - (k * s1 + s2);
        band = flushZeroExponent(g * hp + s1);
        low = flushZeroExponent(g * band + s2);
        s1 = band;
        s2 = low;
        return band;
    }

    float process(float x) {
        processTwoPole(x);
        if (poles == 2) return low;
        float hp = low - (k * s3 + s4);
        band2 = flushZeroExponent(g * hp + s3);
        low2 = flushZeroExponent(g * band2 + s4);
        s3 = band2;
        s4 = low2;
        return low2;
    }
};
