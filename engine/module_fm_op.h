#pragma once
// The feedback operator: a polynomial sine with feedback and its
// squared-feedback variant, whose settled shapes the voices' tables hold
// (operator_shapes.h), and a smoothed square LFO (chorus).
#include <cstdint>

constexpr float kShaperGain = 68.5949f;
constexpr float kShaperRoot1 = 0.5f;
constexpr float kShaperRoot2 = 0.732963f;
constexpr float kShaperRoot3 = 0.232963f;
constexpr float kInvTwoPi = 0.15915507f;
constexpr float kFeedbackSineAmount = 1.11f;
constexpr float kFeedbackSineOffset = 0.001f;
constexpr float kLfoTwoPi = 6.2831802f;
constexpr float kLfoSmoothing = 0.1f;
constexpr float kLfoGain = 3.3f;

// Wraps q into [-0.5, 0.5) (q is never below -0.5) and approximates
// sin(2*pi*w) with an odd polynomial; the peak is 0.99999907 at w = +-0.25.
inline float polySine(float q) {
    // Truncation through int: exact for every phase the engine passes, and cheap.
    float w = q - static_cast<float>(static_cast<int32_t>(q + 0.5f));
    float a = w < 0.0f ? -w : w;
    return kShaperGain * w * (a - kShaperRoot1) * (a - kShaperRoot2) * (a + kShaperRoot3);
}

// The feedback-sine tick feeds back a blend of its last two outputs. With
// the last output alone the one-sample loop, whose gain reaches 1.06 where
// the sine falls steepest, rings at half the sample rate at low pitches.
// The blend passes 0.8 of a half-rate swing, which keeps that loop gain
// below 0.85, and, weighted towards the last output, leaves the harmonics
// of ordinary pitches within a few tenths of a dB.
constexpr float kFeedbackLastWeight = 0.9f;
constexpr float kFeedbackOlderWeight = 1.0f - kFeedbackLastWeight;

inline float feedbackBlend(float output, float previousOutput) {
    return kFeedbackLastWeight * output + kFeedbackOlderWeight * previousOutput;
}

// The two voice ticks on the previous outputs; the caller shifts the result
// in as the new output.
inline float feedbackSine(float phase, float output, float previousOutput) {
    return polySine(phase - kFeedbackSineOffset +
                    kFeedbackSineAmount * feedbackBlend(output, previousOutput) * kInvTwoPi);
}
inline float squaredFeedbackSine(float phase, float output) {
    return polySine(phase - 0.5f + output * output * kInvTwoPi);
}

struct ModuleFMop {
    float frequency = 0.0f;        // Hz of the square LFO; 0 for a feedback shape
    float lfoSmoothed = 0.0f;
    float sampleRate = 44100.0f;
    float invSampleRate = 1.0f / 44100.0f;
    float output = 0.0f;           // last sine output, also the feedback source
    float rateMultiplier = 1.0f;
    int32_t lfoCounter = 0;
    float previousOutput = 0.0f;   // the sine output before output

    // Feedback frequency modulation by the previous outputs.
    float tickFeedbackSine(float phase) {
        const float y = feedbackSine(phase, output, previousOutput);
        previousOutput = output;
        output = y;
        return y;
    }

    // Half a cycle inverted; the fed-back square is never negative.
    float tickSquaredFeedback(float phase) {
        output = squaredFeedbackSine(phase, output);
        return output;
    }

    // A square of `frequency` Hz smoothed by a one-pole; a rounded triangle
    // peaking near +-0.514.
    float tickSquareLfo() {
        float k = invSampleRate * kLfoTwoPi * frequency * kLfoSmoothing;
        int32_t old = lfoCounter;
        lfoCounter = old + 1;
        float half = sampleRate * 0.5f / (rateMultiplier * frequency);
        if (2.0f * half <= static_cast<float>(old)) lfoCounter = 0;
        float square = static_cast<float>(lfoCounter) < half ? 1.0f : -1.0f;
        lfoSmoothed += k * (square - lfoSmoothed);
        return lfoSmoothed * kLfoGain;
    }

    // Clears every running state; frequency and rateMultiplier stay.
    void resetOperator(double rate) {
        output = 0.0f;
        previousOutput = 0.0f;
        lfoSmoothed = 0.0f;
        lfoCounter = 0;
        sampleRate = static_cast<float>(rate);
        invSampleRate = static_cast<float>(1.0 / rate);
    }
};
