#pragma once
// Rendered voices for spectra and levels.
#include <cmath>
#include <vector>

#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render/sample_rate.h"
#include "render_fixture.h"
#include "tests/engine/band_energy.h"

// The rate a host sets after the instrument was built at 44100 Hz.
inline void setHostRate(RenderRig& rig, double rate) {
    rig.host.rate = static_cast<float>(rate);
    setEngineSampleRate(*rig.synth, rig.host, static_cast<float>(rate));
}

// The voice stage alone (the section mix before breath noise and the output
// chain) for samples samples, the master phases advancing as in the render.
inline std::vector<float> voiceStage(RenderRig& rig, size_t samples) {
    std::vector<float> y(samples);
    for (float& v : y) {
        advanceMasterPhases(rig.synth->engine);
        v = mixVoices(*rig.synth, false);
    }
    return y;
}

// Breath noise off, so that the output carries the voices alone.
inline void silenceBreath(RenderRig& rig) {
    for (float& v : rig.synth->engine.noiseTable) v = 0.0f;
}
