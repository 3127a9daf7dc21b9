#include "render/synth_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/note_handling.h"

namespace {

struct FilterSetting {
    float hz;
    float damping;
};

constexpr FilterSetting kBrassFilter = {5400.0f, 0.20000005f};
constexpr FilterSetting kHornFilter = {1200.0f, 0.39999998f};
constexpr FilterSetting kCelloFilter = {2800.0f, 1.0f};
constexpr FilterSetting kContrabassFilter = {1900.0f, 0.6f};
constexpr FilterSetting kBodyFilter = {2100.0f, 1.14f};
constexpr FilterSetting kToneFilter = {kToneFilterHz, kToneFilterDamping};
constexpr float kBodyResetHz = 4500.0f;
constexpr double kConstructionRate = 44100.0;
constexpr double kMinBuildRate = 8000.0;

bool usableBuildRate(double rate) { return rate >= kMinBuildRate && std::isfinite(rate); }

void buildFilter(StateVariableFilter& f, FilterSetting setting, double rate) {
    f = StateVariableFilter{};
    f.sampleRate = static_cast<float>(rate);
    f.k = setting.damping;
    f.setCutoff(setting.hz);
}

void buildRenderState(RenderState& r, double rate) {
    r.bassPhaseRing.create();
    buildFilter(r.brassFilter, kBrassFilter, rate);
    buildFilter(r.hornFilter, kHornFilter, rate);
    buildFilter(r.celloFilter, kCelloFilter, rate);
    buildFilter(r.contrabassFilter, kContrabassFilter, rate);
    buildFilter(r.bodyFilter, kBodyFilter, rate);
    buildFilter(r.toneFilter, kToneFilter, rate);
    // The plug-in's constructor tunes the tone stage for 44100 Hz; the
    // sample-rate change of the first program brings it to the engine rate.
    r.monoToneStage.configure(kConstructionRate);

    r.bassFadeLevel = 1.0f;
    r.bassFadeIn = 0;
    r.bassFadeDone = 1;

    r.outputCursor[0] = r.outputCursor[1] = nullptr;
    r.voicesActive = 0;
    r.silenceCount = 0.0f;
    r.outputEnvelope = 0.0;
    r.brassBus = 0.0f;
    r.hpSmoothed = 0.0f;
    r.glideStep = glideCoefficient(rate);
    r.limiterAttack = limiterCoefficient(kLimiterAttack, rate);
    r.limiterRelease = limiterCoefficient(kLimiterRelease, rate);
    r.bassTiming = bassTiming(rate);
}

// The next sound starts at its settings instead of gliding from the last.
void unprimeGlides(SynthEngine& s) {
    RenderState& r = s.render;
    r.volumeGlide.primed = false;
    r.presenceGlide.primed = false;
    for (Glide& g : r.levelGlide) g.primed = false;
    s.effects.chorus.unprimeGlides();
    s.effects.reverb.unprimeGlides();
    s.effects.springGlide.primed = false;
}

}  // namespace

BassTiming bassTiming(double sampleRate) {
    constexpr double kReferenceRate = 44100.0;
    if (sampleRate == kReferenceRate) return {};
    const double scale = sampleRate / kReferenceRate;
    const long delay = std::lround((kBassPhaseRingLength - 1) * scale);
    return {static_cast<int>(std::min<long>(delay + 1, kDelayBCapacity)), static_cast<float>(kBassFadeStep / scale)};
}

double limiterCoefficient(double atReference, double sampleRate) {
    constexpr double kReferenceRate = 44100.0;
    if (sampleRate == kReferenceRate) return atReference;
    return 1.0 - std::pow(1.0 - atReference, kReferenceRate / sampleRate);
}

bool SynthEngine::build(double sampleRate, double baseRate) {
    // A rate no change would accept (below 8000 Hz, not a number) builds at 44100.
    const double rate = usableBuildRate(sampleRate) ? sampleRate : kDefaultSampleRate;
    const double hostRate = usableBuildRate(baseRate) ? baseRate : rate;
    laneIsa = preferredLanes();
    buildEngine(engine, rate);
    buildRenderState(render, rate);
    if (!buildEffects(effects, rate, hostRate)) return false;
    engine.initialising = 0;
    return true;
}

bool SynthEngine::useLanes(LaneIsa isa) {
    if (isa == LaneIsa::avx2 && !avx2LanesAvailable()) return false;
    laneIsa = isa;
    return true;
}

void SynthEngine::resetEffects() {
    RenderState& r = render;
    for (StateVariableFilter* f : {&r.brassFilter, &r.hornFilter, &r.celloFilter,
                                   &r.contrabassFilter, &r.bodyFilter, &r.toneFilter})
        f->clearStates();
    for (FittedFilter* f : {&r.brassFit, &r.hornFit, &r.toneFit, &r.presenceFit}) f->clearStates();
    r.bodyFilter.k = kBodyFilter.damping;
    r.bodyFilter.setCutoff(kBodyResetHz);
    engine.onePoleBank[kPresenceFilterSlot].state = 0.0f;
    r.bassPhaseRing.clear(r.bassTiming.ringLength);
    resetEffectState(effects, engine.engineSampleRate);
    engine.mixFrame[0] = 0.0f;
    engine.mixFrame[1] = 0.0f;
}

void SynthEngine::flushVoices() {
    flushVoiceSlots(engine);
    effects.chorus.slowChorusLfo.resetOperator(engine.engineSampleRate);
    effects.chorus.fastChorusLfo.resetOperator(engine.engineSampleRate);
    for (auto& f : effects.phaser.phaserPreFilter) f.clearState();
    // The spring's tone filter is entry 16 of the shared bank that flushing clears.
    effects.springToneFilter.state = 0.0f;
}

namespace {

// Bounded state that only a damaged run can leave outside its range goes
// back to where a fresh engine has it.
void settleEngineState(EngineState& e) {
    for (double& phase : e.masterPhase)
        if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;
    for (Envelope* env : {&e.bassEnv, &e.breathEnv})
        if (!std::isfinite(env->level)) env->silence();
}

}  // namespace

void SynthEngine::resetVoices() {
    engine.bassEnv.release();
    engine.bassNotes.clear();
    flushVoices();
    resetEffects();
    // Nothing an earlier sound left behind carries on: the tails and the
    // output follower start as in a fresh engine.
    clearEffectTails(effects);
    render.monoToneStage.clearState();
    render.outputEnvelope = 0.0;
    render.bassFadeLevel = 1.0f;
    render.bassFadeIn = 0;
    render.bassFadeDone = 1;
    engine.bassPitchChanged = 0;
    unprimeGlides(*this);
    settleEngineState(engine);
}
