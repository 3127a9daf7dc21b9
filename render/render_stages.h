#pragma once
// Stages of the render that tests and benchmarks drive alone, and the
// per-sample steps from which the tests build their sample-by-sample
// reference.
#include <cstdint>

#include "render/synth_engine.h"

// Voices of the current sample into the section buses, the sections into
// one mono value, normalised by 0.23 or, paraphonic, by the envelope sum.
// Sets voicesActive when a voice sounded.
float mixVoices(SynthEngine& s, bool paraphonic);

// The output follower takes in the frame; the limiter's gain for it.
double limiterGain(RenderState& r, float left, float right);

// Block entry. While a program is applied the block is silence and nothing
// renders; the caller still ends the block (eventsDone).
struct BlockEntry {
    bool renders;
    bool paraphonic;  // "Configs", for the whole block
};
BlockEntry enterBlock(SynthEngine& s, RenderHost& host, float** outputs, int32_t frames);

// Samples from `position` on while the engine sleeps with its follower at
// rest: zeros out, events dispatched, up to the sample that wakes it.
struct Woken {
    int32_t position;  // frames + 1 when the block ended asleep
    int32_t draw;      // the dither draw of that sample, its events done
};
Woken restAsleep(SynthEngine& s, RenderHost& host, int32_t position, int32_t frames);

// The draw and the events of one sample; false when it stays asleep, and
// then its output stage has run.
bool dispatchSample(SynthEngine& s, RenderHost& host, int32_t position, int32_t& draw);

// The rest of an awake sample, its events done: the voices, the chain and
// one frame out.
void renderAwake(SynthEngine& s, RenderHost& host, int32_t draw, bool paraphonic);
