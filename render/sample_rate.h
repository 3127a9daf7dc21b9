#pragma once
// Brings every rate-dependent part of the engine and the effects to a new
// sample rate, in a fixed order. The caller stores the base class's rate and
// keeps the call from overlapping a block in progress.
#include "render/render_host.h"
#include "render/synth_engine.h"

// Below this rate filters and delays lose their meaning; such rates are refused.
constexpr float kMinEngineSampleRate = 8000.0f;

// False, with nothing changed, for a rate below 8000 Hz or not a finite number.
// Rates above 384000 Hz leave the shelf and the phaser as they were;
// everything else follows the given rate.
bool setEngineSampleRate(SynthEngine& synth, const RenderHost& host, float sampleRate);
