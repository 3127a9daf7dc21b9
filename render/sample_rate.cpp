#include "render/sample_rate.h"

#include <cmath>

#include "engine/note_handling.h"
#include "engine/parameter_index.h"

namespace {

constexpr double kPresenceCornerRatio = 0.1360544235340355;  // 6000 Hz at 44100
// SynthEngine::resetEffects gives bodyFilter the same corner and damping from its own constants,
// so change both together.
constexpr float kBodyResetHz = 4500.0f;
constexpr float kBodyDamping = 1.14f;

void configureVoices(EngineState& e, double fs, float envRelease) {
    const auto rate = static_cast<float>(fs);
    for (int i = 0; i < kVoiceSlots; ++i) {
        Envelope& env = e.voiceEnv[i];
        env.release();
        env.sampleRate = fs;
        env.recompute();

        e.onePoleBank[i].state = 0.0f;
        e.onePoleBank[i].sampleRate = rate;
        e.voiceOscA[i].sampleRate = rate;
        e.voiceOscB[i].sampleRate = rate;

        e.voiceFilters[i].clearState();
        e.voiceFilters[i].design(e.noteFilterFreq, fs, kVoiceFilterQ, kVoiceFilterHighPass);
        e.dcBlockers[i].reset(fs);

        env.releaseMultiplier = envelopeReleaseMultiplier(envRelease, fs);
        env.recompute();
    }
    // Their release follows "Env-Release" like the voices', so it never keeps
    // the rate a program was last applied at.
    for (Envelope* env : {&e.bassEnv, &e.breathEnv}) {
        env->sampleRate = fs;
        env->releaseMultiplier = envelopeReleaseMultiplier(envRelease, fs);
        env->recompute();
    }
}

// The filter as it is designed at 44.1 kHz.
template <typename Filter>
Filter atReferenceRate(Filter f) {
    f.setSampleRate(static_cast<float>(kFitReferenceRate));
    return f;
}

// Above 44.1 kHz the brass and horn bands, the tone filter and the presence
// filter's low-pass answer as they do at 44.1 kHz up to the top of its band.
void fitFiltersToReference(RenderState& r, const OnePole& presence, double fs) {
    // At 44.1 kHz and below the designs run: no grid to sample.
    if (!(fs > kFitReferenceRate)) {
        for (FittedFilter* f : {&r.brassFit, &r.hornFit, &r.toneFit, &r.presenceFit}) *f = FittedFilter{};
        return;
    }
    const StateVariableFilter brass = atReferenceRate(r.brassFilter);
    const StateVariableFilter horn = atReferenceRate(r.hornFilter);
    const StateVariableFilter tone = atReferenceRate(r.toneFilter);
    const OnePole presenceLow = atReferenceRate(presence);
    fitReferenceResponse(r.brassFit, 4, fs, sampledReference([&](double hz) { return brass.bandPassResponse(hz); }));
    fitReferenceResponse(r.hornFit, 4, fs, sampledReference([&](double hz) { return horn.bandPassResponse(hz); }));
    fitReferenceResponse(r.toneFit, 4, fs, sampledReference([&](double hz) { return tone.lowPassResponse(hz); }));
    fitReferenceResponse(r.presenceFit, 2, fs,
                         sampledReference([&](double hz) { return presenceLow.lowPassResponse(hz); }));
}

void configureRenderFilters(SynthEngine& s, double fs) {
    RenderState& r = s.render;
    const auto rate = static_cast<float>(fs);
    // Each keeps its cutoff in Hz at the new rate.
    for (StateVariableFilter* f : {&r.brassFilter, &r.hornFilter, &r.celloFilter,
                                   &r.contrabassFilter, &r.bodyFilter, &r.toneFilter})
        f->setSampleRate(rate);
    // 6000 Hz, as the corner is at 44.1 kHz, at every rate.
    const auto presenceHz = static_cast<float>(kPresenceCornerRatio * kOnePoleReferenceRate);
    s.engine.onePoleBank[kPresenceFilterSlot].setCutoff(presenceHz);
    fitFiltersToReference(r, s.engine.onePoleBank[kPresenceFilterSlot], fs);
}

} // namespace

bool setEngineSampleRate(SynthEngine& s, const RenderHost& host, float sampleRate) {
    if (!(sampleRate >= kMinEngineSampleRate) || !std::isfinite(sampleRate)) return false;
    const double fs = sampleRate;
    EngineState& e = s.engine;
    RenderState& r = s.render;
    Effects& fx = s.effects;

    e.engineSampleRate = fs;
    r.glideStep = glideCoefficient(fs);
    r.limiterAttack = limiterCoefficient(kLimiterAttack, fs);
    r.limiterRelease = limiterCoefficient(kLimiterRelease, fs);
    r.bassTiming = bassTiming(fs);
    configureVoices(e, fs, host.parameterValue(kParamEnvRelease));
    // The tables that depend on the rate, made again only for a new one (a
    // program change at the same rate keeps them).
    buildOperatorBands(e);
    if (e.noiseTableRate != e.onePoleBank[kNoiseShapingSlot].sampleRate) buildNoiseTable(e);
    configureRenderFilters(s, fs);
    r.bodyFilter.k = kBodyDamping;
    r.bodyFilter.setCutoff(kBodyResetHz);

    // Shelf, chorus LFOs and rings, phaser, spring, pre-filters, reverb and
    // the stereo tone stages.
    setEffectsSampleRate(fx, fs, host.parameterValue(kParamStages));
    r.bassPhaseRing.clear(r.bassTiming.ringLength);

    r.monoToneStage.configure(fs);
    r.monoToneStage.retune(host.parameterValue(kParamHP));
    return true;
}
