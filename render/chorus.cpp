#include "render/chorus.h"

#include <cmath>

namespace {

constexpr double kReferenceRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;
// The shaper matches the 44.1 kHz loss here, in the middle of the 8-16 kHz
// octave; below it the fit is within 0.1 dB, above it within 0.3 dB.
constexpr double kTapShaperMatchHz = 11313.708498984761;

// Mean power response of a linear interpolation whose fraction is spread
// evenly over the sample: 1 - (1 - cos w) / 3.
double sweptInterpolation(double hz, double rate) {
    return 1.0 - (1.0 - std::cos(kTwoPi * hz / rate)) / 3.0;
}

} // namespace

// The one-pole y += k (x - y) whose power response at the match frequency is
// the 44.1 kHz loss over this rate's: with q = 1 - k, its power response T
// gives (1 - T) q^2 - 2 (1 - T cos w) q + (1 - T) = 0, the smaller root.
void TapShaper::setSampleRate(double rate) {
    state = 0.0f;
    active = rate > kReferenceRate;
    if (!active) {
        coefficient = 1.0f;
        return;
    }
    const double target = sweptInterpolation(kTapShaperMatchHz, kReferenceRate) /
                          sweptInterpolation(kTapShaperMatchHz, rate);
    const double a = 1.0 - target;
    const double b = 1.0 - target * std::cos(kTwoPi * kTapShaperMatchHz / rate);
    const double pole = (b - std::sqrt(b * b - a * a)) / a;
    coefficient = static_cast<float>(1.0 - pole);
}

// half is half an LFO period in samples: 0.86 Hz at 44100 Hz with multiplier 1 gives about 25640.
ChorusSteps::Lfo::Lfo(const ModuleFMop& op)
    : k(op.invSampleRate * kLfoTwoPi * op.frequency * kLfoSmoothing),
      half(op.sampleRate * 0.5f / (op.rateMultiplier * op.frequency)) {}

// tickSquareLfo with its rate terms formed once.
float ChorusSteps::Lfo::tick(ModuleFMop& op) const {
    const int32_t old = op.lfoCounter;
    op.lfoCounter = old + 1;
    // The test sees the count from before the increment, so with 2 * half = 10 the counter runs
    // from 0 to 10, eleven samples a cycle.
    if (2.0f * half <= static_cast<float>(old)) op.lfoCounter = 0;
    const float square = static_cast<float>(op.lfoCounter) < half ? 1.0f : -1.0f;
    op.lfoSmoothed += k * (square - op.lfoSmoothed);
    return op.lfoSmoothed * kLfoGain;
}

ChorusSteps::ChorusSteps(Chorus& c)
    : chorus(c), gliding(!c.settled()), slow(c.slowChorusLfo), fast(c.fastChorusLfo), depthSlow(c.chorusDepthSlow.load(kRelaxed)),
      depthFast(c.chorusDepthFast.load(kRelaxed)), range(chorusRange(c.chorusWidth.load(kRelaxed), c.sampleRate)),
      span(range.hi - range.lo), dryAdd(c.chorusDryAdd.load(kRelaxed)) {
    for (int k = 0; k < 3; ++k) spread[k] = c.chorusSpread[k].load(kRelaxed);
}

void ChorusSteps::process(float frame[2]) {
    Chorus& c = chorus;
    if (gliding) {
        c.process(frame);
        return;
    }
    const float x = frame[0];
    const float m1 = slow.tick(c.slowChorusLfo) * depthSlow;
    const float m2 = fast.tick(c.fastChorusLfo) * depthFast;
    const float d1 = c.slowLfoRing.ring(m1, c.slowLfoDelay);
    const float d2 = c.fastLfoRing.ring(m2, c.fastLfoDelay);
    const float mod[3] = {m1 + m2, d1 + d2, -(d2 + m1)};
    for (int k = 0; k < 3; ++k) c.chorusTap[k].setDelay(range.lo + (mod[k] + 1.0f) / 2.0f * span);
    const float in = c.tapShaper.tick(0.5f * x);
    const float dry = -0.5f * dryAdd * x;
    float l = 0.0f;
    float r = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float o = c.chorusTap[k].push(in) * (1.0f - kChorusTapDip * mod[k]);
        l += (1.0f - spread[k]) * o;
        r += spread[k] * o;
    }
    frame[0] = l + dry;
    frame[1] = r + dry;
}

bool Chorus::create(double rate) {
    glideStep = glideCoefficient(rate);
    slowChorusLfo.frequency = kSlowChorusHz;
    fastChorusLfo.frequency = kFastChorusHz;
    slowChorusLfo.rateMultiplier = 1.0f;
    fastChorusLfo.rateMultiplier = 1.0f;
    slowLfoRing.create();
    fastLfoRing.create();
    for (auto& tap : chorusTap) {
        if (!tap.create(kChorusTapCapacity, kChorusTapInitialDelay)) return false;
    }
    sampleRate = rate;
    tapShaper.setSampleRate(rate);
    slowChorusLfo.resetOperator(rate);
    fastChorusLfo.resetOperator(rate);
    slowLfoDelay = chorusRingLength(rate, kSlowRingFactor);
    fastLfoDelay = chorusRingLength(rate, kFastRingFactor);
    return true;
}

void Chorus::setSampleRate(double rate) {
    sampleRate = rate;
    glideStep = glideCoefficient(rate);
    tapShaper.setSampleRate(rate);
    fastChorusLfo.resetOperator(rate);
    slowChorusLfo.resetOperator(rate);
    fastLfoDelay = chorusRingLength(rate, kFastRingFactor);
    slowLfoDelay = chorusRingLength(rate, kSlowRingFactor);
    for (auto& tap : chorusTap) tap.clear();
    fastLfoRing.clear(fastLfoDelay);
    slowLfoRing.clear(slowLfoDelay);
}

void Chorus::clear() {
    for (auto& tap : chorusTap) tap.clear();
    tapShaper.state = 0.0f;
    fastLfoRing.clear(fastLfoDelay);
    slowLfoRing.clear(slowLfoDelay);
    slowChorusLfo.resetOperator(sampleRate);
    fastChorusLfo.resetOperator(sampleRate);
}
