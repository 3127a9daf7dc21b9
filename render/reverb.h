#pragma once
// Stereo comb-and-allpass room: eight damped feedback combs and four series
// allpasses per channel, a DC trap inside every comb loop.
#include "render/glide.h"
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

constexpr int kReverbBufferSize = 4000;  // per buffer, at least; more when the build rate needs it
// Buffers hold the lengths of this rate at least, so that a host's rate up to
// it keeps the room as it is in seconds.
constexpr double kReverbSizingRate = 192000.0;
// Buffers grow with the build rate up to this rate; above it the lengths are held to them.
constexpr double kReverbMaxSizingRate = 768000.0;
constexpr int kReverbCombs = 8;
constexpr int kReverbAllpasses = 4;
constexpr int kReverbBuffers = 2 * (kReverbCombs + kReverbAllpasses);
constexpr int kReverbStereoSpread = 23;
constexpr float kReverbGain = 0.014999999664723873f;
constexpr float kReverbAllpassFeedback = 0.24799999594688416f;
constexpr float kReverbWetScale = 3.0f;

inline float flushReverb(float v) {
    return (std::bit_cast<uint32_t>(v) & 0x7f800000u) == 0 ? 0.0f : v;
}

// First-order smoother used as a DC trap inside each comb loop. Its output
// is the damping's state, so the damping's feedback passes it again: the
// corner the loop hears is the trap's divided by (1 - damping pole).
struct Smoother {
    float state = 0.0f;
    // 2*pi/rate at 44.1 kHz (~21 Hz with the x21 below); written by update()
    // while the render runs.
    std::atomic<float> coefficient{0.00014247595390770584f};

    float highPass(float x) {
        state = state + (x - state) * 21.0f * coefficient.load(std::memory_order_relaxed);
        return x - state;
    }
};

struct CombFilter {
    std::atomic<float> feedback{0.0f};  // written by update() while the render runs
    float filterStore = 0.0f;
    std::atomic<float> damp1{0.0f};
    std::atomic<float> damp2{0.0f};
    float* buffer = nullptr;
    int size = 1;
    int index = 0;
    Smoother dcTrap;

    float process(float x) {
        float y = flushReverb(buffer[index]);
        filterStore = flushReverb(y * damp2.load(std::memory_order_relaxed) +
                                  filterStore * damp1.load(std::memory_order_relaxed));
        filterStore = dcTrap.highPass(filterStore);
        buffer[index] = x + filterStore * feedback.load(std::memory_order_relaxed);
        if (++index >= size) index = 0;
        return y;
    }
};

struct AllpassFilter {
    float feedback = kReverbAllpassFeedback;
    float* buffer = nullptr;
    int size = 1;
    int index = 0;

    float process(float x) {
        float b = flushReverb(buffer[index]);
        buffer[index] = x + b * feedback;
        if (++index >= size) index = 0;
        return b - x * feedback;
    }
};

// Tuning order: combL0, combR0, ... combL7, combR7, allpassL0, allpassR0, ... allpassR3.
inline int combSlot(int k, int channel) { return 2 * k + channel; }
inline int allpassSlot(int k, int channel) { return 2 * kReverbCombs + 2 * k + channel; }

struct StereoReverb {
    std::atomic<float> gain{kReverbGain};
    // Settings; wet is stored already multiplied by 3.
    float roomSize = 0.84f, damp = 0.32f, wet = 1.0f, width = 0.5f;
    std::atomic<float> dry{0.0f};
    float roomSize1 = 0.0f, damp1 = 0.0f;
    double rate = 44100.0;  // the rate the lengths and the damping are set for
    std::atomic<float> wet1{0.0f};
    std::atomic<float> wet2{0.0f};
    float outL = 0.0f, outR = 0.0f;
    // The wet and dry gains as the mix takes them, gliding to the settings.
    float glideStep = glideCoefficient(44100.0);
    Glide dryGlide, wet1Glide, wet2Glide;
    void unprimeGlides() { dryGlide.primed = wet1Glide.primed = wet2Glide.primed = false; }
    CombFilter combL[kReverbCombs], combR[kReverbCombs];
    AllpassFilter allpassL[kReverbAllpasses], allpassR[kReverbAllpasses];
    std::vector<float> buffers;  // kReverbBuffers x bufferLength, one block
    int bufferLength = kReverbBufferSize;
    int tuning[kReverbBuffers] = {};

    // Engine build: allocates the buffers and sets every length for this rate.
    bool create(double buildRate);
    // Recomputes the tuning table; with clear, sets the lengths for this rate
    // (the same in seconds at every rate the buffers hold) and silences every buffer.
    void retune(double sampleRate, bool clear);
    // Every comb's and allpass's length for this rate, held to the buffers.
    void setLengths(double sampleRate);
    // The comb filter stores, DC traps and last outputs back to 0.
    void clearLoops();
    // Buffers and loops silent, as when built.
    void clear();
    void clearBuffers();
    void update();

    void setWet(float v) { wet = v * kReverbWetScale; }
    void setDry(float v) { dry.store(v, std::memory_order_relaxed); }
    void setRoomSize(float v) { roomSize = v; }
    void setDamping(float v) { damp = v; }
    void setWidth(float v) { width = v; }

    void process(float inL, float inR) {
        float l = 0.0f;
        float r = 0.0f;
        float input = (inL + inR) * gain.load(std::memory_order_relaxed);
        for (int k = 0; k < kReverbCombs; ++k) {
            l += combL[k].process(input);
            r += combR[k].process(input);
        }
        for (int k = 0; k < kReverbAllpasses; ++k) {
            l = allpassL[k].process(l);
            r = allpassR[k].process(r);
        }
        float w1 = wet1Glide.step(wet1.load(std::memory_order_relaxed), glideStep);
        float w2 = wet2Glide.step(wet2.load(std::memory_order_relaxed), glideStep);
        float d = dryGlide.step(dry.load(std::memory_order_relaxed), glideStep);
        outL = l * w1 + inL * d + r * w2;
        outR = r * w1 + inR * d + l * w2;
    }
};

constexpr float kSpringToneBaseHz = 2900.0f;
constexpr float kSpringToneSpanHz = 1200.0f;
