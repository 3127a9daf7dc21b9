#include "engine/envelope.h"

#include <cstdlib>

void Envelope::trigger(int32_t velocity, int32_t key) {
    stage = kStageAttack;
    float v = static_cast<float>(velocity) * kInv127;
    velocityGain = v * v * velocityDepth + (1.0f - velocityDepth);
    scaleKey = key;
    recompute();
}

void Envelope::release() {
    if (level > 0.0f) {
        stage = kStageRelease;
        tailStep = releaseTailStep();
    } else {
        level = 0.0f;
        stage = kStageIdle;
    }
}

float Envelope::releaseTailStep() const {
    const float slope = kEnvelopeFloor * (1.0f - releaseMultiplier);
    const float steepest = kEnvelopeFloor / static_cast<float>(kReleaseTailLongest * sampleRate);
    return slope > steepest ? slope : steepest;
}

void Envelope::recompute() {
    peak = velocityGain;
    if (levelScaleAmount != 0.0f) {
        int32_t range = std::abs(scaleKeyHigh - scaleKeyLow);
        int32_t fromLow = std::abs(scaleKey - scaleKeyLow);
        int32_t distance = levelScaleAmount > 0.0f ? fromLow : range - fromLow;
        float amount = levelScaleAmount < 0.0f ? -levelScaleAmount : levelScaleAmount;
        float x = 1.0f - (amount / static_cast<float>(range)) * static_cast<float>(distance);
        peak = velocityGain * (x * x);
    }
    attackStep = attackTime > 0.0f ? static_cast<float>(peak / (attackTime * sampleRate)) : 1.0f;
    decayStep = decayTime > 0.0f ? static_cast<float>(peak / (decayTime * sampleRate)) : 1.0f;
    sustainTarget = sustainLevel * peak;
}

float envelopeVelocityDepth(float p) { return p * 0.998f + 0.001f; }

float envelopeAttackTime(float p) {
    float t = p * p + 0.00005f;
    return t * t * 10.0f;
}

float envelopeDecayTime(float p) {
    float t = p * p + 0.1f;
    return t * t * 10.0f;
}

float envelopeSustainLevel(float p) { return p < 0.001f ? 0.0f : p; }

namespace {

// The release's time constant in milliseconds.
float releaseMilliseconds(float p) {
    float g = p * p + 0.005f;
    return g * 2000.0f + 15.0f;
}

} // namespace

float envelopeReleaseMultiplier(float p, double sampleRate) {
    return static_cast<float>(1.0 - 1.0 / (releaseMilliseconds(p) * sampleRate * 0.001));
}

float envelopeReleaseTime(float p) { return releaseMilliseconds(p) * 0.001f; }
