#pragma once
// The voice stage run ahead for a stretch of samples in which no event is
// due: the master phases, every sounding slot's envelope and signals and
// the section sums in slot order, one value per sample. Nothing after the
// voices feeds back into them, so the result is the one the
// sample-by-sample stage gives.
#include <cstdint>

#include "render/section_mix.h"
#include "render/synth_engine.h"
#include "render/voice_lanes.h"

struct VoiceStretch {
    int32_t length = 0;
    alignas(16) double phases[kStretchLength][kPitchClasses];  // master phases after each sample's step
    uint8_t active[kStretchLength];  // 1 where a voice sounded
    // The section sums, which the chain mixes sample by sample (mixSample).
    alignas(16) float viola[kStretchLength];
    alignas(16) float violin[kStretchLength];
    alignas(16) float envelopeSum[kStretchLength];
    SectionMix sections{};
    bool levelsStill = false;  // the level glides settled for the whole stretch
    bool paraphonic = false;
    float voiceCount = 1.0f;
    // Or, when the stretch ran sample by sample, the mix itself.
    bool mixed = false;
    float mix[kStretchLength];

    // The normalised section mix of sample k; called once per sample, in
    // order (the brass and horn bands run in it).
    float mixSample(RenderState& r, int32_t k) const {
        if (mixed) return mix[k];
        // The brass bus adds the same terms in the same order as the viola sum.
        const float brass = sections.brass || sections.horn ? viola[k] : 0.0f;
        r.brassBus = brass;
        const float sum = active[k] ? envelopeSum[k] : 0.0f;
        return mixSectionBuses(r, sections, viola[k], violin[k], brass, paraphonic, sum, voiceCount, levelsStill);
    }
};

// Runs `length` samples (1 to kStretchLength) of the polyphonic voices.
void runVoiceStretch(SynthEngine& s, bool paraphonic, int32_t length, VoiceStretch& out);
