#pragma once
// The whole sound engine of one instance: voices, effects and the render.
#include <cstdint>

#include "engine/engine_state.h"
#include "render/effects.h"
#include "render/render_host.h"
#include "render/render_state.h"
#include "render/voice_lanes.h"

struct SynthEngine {
    EngineState engine;
    Effects effects;
    RenderState render;

    // The engine and effect steps of initEngine, at this sample rate (44100
    // when it is below 8000 Hz or not a number); baseRate is the host's rate
    // for the phaser's pre-filters. Allocates; off the audio thread. False
    // when memory fails.
    bool build(double sampleRate, double baseRate);

    // One block of stereo audio; nothing is written when frames is below 1.
    void renderBlock(RenderHost& host, float** outputs, int32_t frames);

    // Filter states, delay lines and rings cleared; the reverb, phaser sweep,
    // tone stages and sleep state stay.
    void resetEffects();
    // Every voice silenced and its state cleared (also on a waveform change).
    void flushVoices();
    // Before a program is applied and on resume: voices silenced, the bass
    // released, and every effect tail, filter state and the output follower
    // at rest as in a fresh engine.
    void resetVoices();
    // Before a program is applied over a sounding engine: the next few
    // milliseconds of the present sound are rendered now (with the host's
    // parameter values, no events) and fade out over the start of the next
    // block, so the change does not click. Off the audio thread or from
    // its event dispatch; resetVoices still follows.
    void fadeOut(const RenderHost& host);

    // The voice lanes this instance runs. build takes the best this
    // processor has, or the baseline where AURIVELLE_LANES=baseline; the
    // render itself never asks the processor or the environment.
    LaneIsa lanes() const { return laneIsa; }
    // For tests and benchmarks, between blocks: false, with nothing changed,
    // where this processor or build has no such lanes.
    bool useLanes(LaneIsa isa);

    // Denormals flushed to zero while a block renders (the default); off,
    // the render gives the sample-by-sample reference bit for bit.
    bool flushDenormals = true;

private:
    LaneIsa laneIsa = LaneIsa::baseline;
};
