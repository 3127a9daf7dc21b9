#pragma once
// Stages of the per-sample chain that tests and benchmarks drive alone.
#include "render/synth_engine.h"

// Voices of the current sample into the section buses, the sections into
// one mono value, normalised by 0.23 or, paraphonic, by the envelope sum.
// Sets voicesActive when a voice sounded.
float mixVoices(SynthEngine& s, bool paraphonic);

// The output follower takes in the frame; the limiter's gain for it.
double limiterGain(RenderState& r, float left, float right);
