#pragma once
// The render sample by sample, as the instrument's render routine describes
// it: the reference the shipped render (the voices and the chain run in
// stretches between events) must match bit for bit when it keeps denormals.
#include <cstdint>

#include "render/synth_engine.h"

// One block, exactly as SynthEngine::renderBlock but one sample at a time.
void renderSampleBySample(SynthEngine& s, RenderHost& host, float** outputs, int32_t frames);
