#include "render/chorus.h"

bool Chorus::create(double rate) {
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
    slowChorusLfo.resetOperator(rate);
    fastChorusLfo.resetOperator(rate);
    slowLfoDelay = chorusRingLength(rate, kSlowRingFactor);
    fastLfoDelay = chorusRingLength(rate, kFastRingFactor);
    return true;
}

void Chorus::setSampleRate(double rate) {
    sampleRate = rate;
    fastChorusLfo.resetOperator(rate);
    slowChorusLfo.resetOperator(rate);
    fastLfoDelay = chorusRingLength(rate, kFastRingFactor);
    slowLfoDelay = chorusRingLength(rate, kSlowRingFactor);
    for (auto& tap : chorusTap) tap.clear();
    fastLfoRing.clear();
    slowLfoRing.clear();
}

void Chorus::clear() {
    for (auto& tap : chorusTap) tap.clear();
    fastLfoRing.clear();
    slowLfoRing.clear();
    slowChorusLfo.resetOperator(sampleRate);
    fastChorusLfo.resetOperator(sampleRate);
}
