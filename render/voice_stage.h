#pragma once
// The voice stage run ahead for a stretch of samples in which no event is
// due: the master phases, every sounding slot's envelope and signals, the
// section sums in slot order and the section mix, one value per sample.
// Nothing after the voices feeds back into them, so the result is the one
// the sample-by-sample stage gives.
#include <cstdint>

#include "render/synth_engine.h"
#include "render/voice_lanes.h"

struct VoiceStretch {
    int32_t length = 0;
    alignas(16) double phases[kStretchLength][kPitchClasses];  // master phases after each sample's step
    float mix[kStretchLength];      // the normalised section mix
    uint8_t active[kStretchLength]; // 1 where a voice sounded
};

// Runs `length` samples (1 to kStretchLength) of the polyphonic voices.
void runVoiceStretch(SynthEngine& s, bool paraphonic, int32_t length, VoiceStretch& out);

// Which voice stage the render runs: the stretch form, or the sample-by-sample
// form it is checked against. Chosen for the whole process.
enum class VoiceStagePath { stretch, sampleBySample };
void setVoiceStagePath(VoiceStagePath path);
VoiceStagePath voiceStagePath();
// Whether the stretch form renders with denormals flushed to zero (on by
// default); off, it gives the sample-by-sample output bit for bit.
void setDenormalsFlushed(bool on);
bool denormalsFlushed();
