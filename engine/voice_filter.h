#pragma once
// Cookbook biquad low-pass or high-pass: the per-voice high-pass of waveform
// mode 0 and the phaser's pre-filter.

constexpr int kVoiceFilterLowPass = 0;
constexpr int kVoiceFilterHighPass = 1;

struct BiquadCoefficients {
    float b0, b1, b2, a1, a2;
};

// The cookbook low-pass (type 0) or high-pass (type 1) at frequency f.
BiquadCoefficients designBiquad(double frequency, double sampleRate, double q, int type);

inline float clampUnit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }

// One step on an input already clamped to -1..1.
inline float biquadStep(float x, float b0, float b1, float b2, float a1, float a2, float y1, float y2,
                        float x1, float x2) {
    return b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
}

struct VoiceFilter {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float y1 = 0.0f, y2 = 0.0f, x1 = 0.0f, x2 = 0.0f;

    // Writes the five coefficients only; the state is not touched.
    void design(double frequency, double sampleRate, double q, int type);

    void clearState() { y1 = y2 = x1 = x2 = 0.0f; }

    float tick(float x) {
        x = clampUnit(x);
        float y = biquadStep(x, b0, b1, b2, a1, a2, y1, y2, x1, x2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
