#pragma once
// The spring path and the room over a stretch of samples. Every comb and
// allpass is longer than a stretch, so what they read in it was written
// before it: their outputs come first, for all sixteen combs side by side,
// then the spring and the mix sample by sample, then the combs' writes.
// Each sample's arithmetic is processReverb's, so the result is the same.
#include <cstdint>

#include "render/effects.h"

// False, with nothing done, when some comb or allpass is shorter than n.
bool processReverbStretch(Effects& fx, float* left, float* right, int32_t n);
