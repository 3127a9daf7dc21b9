#pragma once
// Ensemble chorus: three short delay taps swept by a slow and a fast LFO,
// each LFO also used a third of its period later; mono in, stereo out.
#include <atomic>

#include "engine/module_fm_op.h"
#include "render/delay_b.h"
#include "render/fractional_delay.h"
#include "render/glide.h"

constexpr float kSlowChorusHz = 0.86f;
constexpr float kFastChorusHz = 6.5f;
constexpr int kChorusTapCapacity = 1922;
constexpr float kChorusTapInitialDelay = 100.0f;
constexpr double kSlowRingFactor = 0.0032299741064797994;   // x120: fs / 2.58
constexpr double kFastRingFactor = 0.00042735042735042735;  // x120: fs / 19.5
constexpr float kChorusLowFactor = 0.0017066701548174024f;  // 1.71 ms
constexpr float kChorusHighFactor = 0.005120000336319208f;  // 5.12 ms
constexpr float kChorusTapDip = 0.4f;

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

struct ChorusRange {
    float lo;
    float hi;
};

// Tap delay range in samples for a width of 1..2.
inline ChorusRange chorusRange(float width, double sampleRate) {
    return {static_cast<float>(width * kChorusLowFactor * sampleRate),
            static_cast<float>(width * kChorusHighFactor * sampleRate)};
}

// Above about 495 kHz the slow ring would outgrow its buffer; it stops there.
inline int chorusRingLength(double sampleRate, double factor) {
    double length = sampleRate * 120.0 * factor;
    if (!(length < kDelayBCapacity)) return kDelayBCapacity;
    return length < 1.0 ? 1 : static_cast<int>(length);
}

// The taps' linear interpolation dulls the highs by an amount that depends
// on the fraction of a sample each read falls at; swept, it averages to a
// loss that follows the frequency against the rate, smaller at higher rates
// (about 1.8 dB at 11 kHz at 44.1 kHz, 0.4 dB at 96 kHz). Above 44.1 kHz this
// one-pole on what the taps take gives back the difference, so the ensemble
// is as bright at every rate; at 44.1 kHz and below it passes the signal as it is.
struct TapShaper {
    // Below this the state is dropped, before it reaches the denormals.
    static constexpr float kFloor = 1e-30f;

    bool active = false;
    float coefficient = 1.0f;
    float state = 0.0f;

    void setSampleRate(double rate);
    float tick(float x) {
        if (!active) return x;
        state += coefficient * (x - state);
        if (state < kFloor && state > -kFloor) state = 0.0f;
        return state;
    }
};

struct Chorus {
    // Settings written by parameter application while the render runs.
    std::atomic<float> chorusOn{0.0f};
    std::atomic<float> chorusDepthSlow{0.0f};
    std::atomic<float> chorusDepthFast{0.0f};
    std::atomic<float> chorusWidth{1.0f};
    std::atomic<float> chorusSpread[3] = {0.5f, 0.5f, 0.5f};
    std::atomic<float> chorusDryAdd{0.0f};

    ModuleFMop slowChorusLfo;
    ModuleFMop fastChorusLfo;
    DelayB slowLfoRing;
    DelayB fastLfoRing;
    int slowLfoDelay = 0;
    int fastLfoDelay = 0;
    FractionalDelay chorusTap[3];
    TapShaper tapShaper;
    double sampleRate = 44100.0;  // the engine rate the delay range follows

    // The settings as the taps take them: a step in the width moves every
    // tap's delay at once, which crackles; the depths and levels glide too.
    float glideStep = glideCoefficient(44100.0);
    Glide widthGlide, depthSlowGlide, depthFastGlide, dryAddGlide;
    Glide spreadGlide[3];

    // Engine build: allocates the taps and rings and starts the LFOs.
    bool create(double rate);
    // Resets the LFOs, recomputes the ring lengths, clears taps and rings.
    void setSampleRate(double rate);
    // Resets the LFOs at the current rate, clears taps and rings.
    void clear();

    void setOn(float v) { chorusOn.store(v, kRelaxed); }
    void setDepthSlow(float v) { chorusDepthSlow.store(v, kRelaxed); }
    void setDepthFast(float v) { chorusDepthFast.store(v, kRelaxed); }
    void setWidth(float v) { chorusWidth.store(1.0f + v, kRelaxed); }
    void setSpread(float v) {
        chorusSpread[0].store(0.5f + 0.5f * v, kRelaxed);
        chorusSpread[1].store(0.5f - 0.5f * v, kRelaxed);
        chorusSpread[2].store(0.5f, kRelaxed);
    }
    void setDryAdd(float v) { chorusDryAdd.store(v, kRelaxed); }
    bool isOn() const { return chorusOn.load(kRelaxed) > 0.5f; }
    // Every glide at its setting: the settings may be formed once for a stretch.
    bool settled() const {
        bool still = widthGlide.settled(chorusWidth.load(kRelaxed)) &&
                     depthSlowGlide.settled(chorusDepthSlow.load(kRelaxed)) &&
                     depthFastGlide.settled(chorusDepthFast.load(kRelaxed)) &&
                     dryAddGlide.settled(chorusDryAdd.load(kRelaxed));
        for (int k = 0; k < 3; ++k) still = still && spreadGlide[k].settled(chorusSpread[k].load(kRelaxed));
        return still;
    }
    void unprimeGlides() {
        for (Glide* g : {&widthGlide, &depthSlowGlide, &depthFastGlide, &dryAddGlide}) g->primed = false;
        for (Glide& g : spreadGlide) g.primed = false;
    }

    // Reads the left slot and writes both.
    void process(float frame[2]) {
        float x = frame[0];
        const float depthSlow = depthSlowGlide.step(chorusDepthSlow.load(kRelaxed), glideStep);
        const float depthFast = depthFastGlide.step(chorusDepthFast.load(kRelaxed), glideStep);
        const float width = widthGlide.step(chorusWidth.load(kRelaxed), glideStep);
        const float dryAdd = dryAddGlide.step(chorusDryAdd.load(kRelaxed), glideStep);
        float spread[3];
        for (int k = 0; k < 3; ++k) spread[k] = spreadGlide[k].step(chorusSpread[k].load(kRelaxed), glideStep);
        float m1 = slowChorusLfo.tickSquareLfo() * depthSlow;
        float m2 = fastChorusLfo.tickSquareLfo() * depthFast;
        float d1 = slowLfoRing.ring(m1, slowLfoDelay);
        float d2 = fastLfoRing.ring(m2, fastLfoDelay);
        float mod[3] = {m1 + m2, d1 + d2, -(d2 + m1)};

        ChorusRange range = chorusRange(width, sampleRate);
        float span = range.hi - range.lo;
        for (int k = 0; k < 3; ++k) chorusTap[k].setDelay(range.lo + (mod[k] + 1.0f) / 2.0f * span);

        float in = tapShaper.tick(0.5f * x);
        float dry = -0.5f * dryAdd * x;
        float o[3];
        for (int k = 0; k < 3; ++k) o[k] = chorusTap[k].push(in) * (1.0f - kChorusTapDip * mod[k]);
        float left = 0.0f;
        float right = 0.0f;
        for (int k = 0; k < 3; ++k) {
            float s = spread[k];
            left += (1.0f - s) * o[k];
            right += s * o[k];
        }
        frame[0] = left + dry;
        frame[1] = right + dry;
    }
};

// Chorus::process for a stretch in which the settings hold: they, the delay
// range and the LFOs' rate terms are formed once, as each sample forms them.
// While a setting glides, every sample is Chorus::process itself.
class ChorusSteps {
public:
    explicit ChorusSteps(Chorus& c);
    void process(float frame[2]);

private:
    struct Lfo {
        float k;
        float half;
        explicit Lfo(const ModuleFMop& op);
        float tick(ModuleFMop& op) const;
    };

    Chorus& chorus;
    bool gliding;
    Lfo slow, fast;
    float depthSlow, depthFast;
    ChorusRange range;
    float span;
    float dryAdd;
    float spread[3];
};
