// How each parameter value reaches the engine: the law of its row, applied
// the moment it is set.
#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "instrument/instrument.h"
#include "instrument/parameter_laws.h"

#include <cmath>

namespace {

constexpr float kViolinScale = 0.4f;
constexpr float kBassScale = 0.4f;
constexpr float kWaveformSteps = 2.0f;
constexpr int32_t kWaveformModes = 3;
// A restored bank may mark a parameter unclamped: the engine still takes its
// value only inside the range the laws are made for. The output volume may
// go beyond full scale, as such banks intend; the limiter holds it.
constexpr float kEngineValueMax = 1.0f;
constexpr float kVolumeMax = 2.0f;

// Indices 17 to 22 name the sections in level order; the switches are stored
// in the opposite order.
constexpr int32_t kSwitchForParameter[kSectionCount] = {
    kSwitchViola, kSwitchViolin, kSwitchBrass, kSwitchHorn, kSwitchContrabass, kSwitchCello,
};

float engineValue(int32_t index, float v) {
    if (!std::isfinite(v)) v = kParameterInfo[index].defaultValue;
    if (index == kParamKSplit) return v;  // its steps keep out-of-range values out themselves
    const float top = index == kParamVolume ? kVolumeMax : kEngineValueMax;
    return v < 0.0f ? 0.0f : (v > top ? top : v);
}

} // namespace

float Instrument::engineParameterValue(int32_t index) const { return engineValue(index, parameterValue(index)); }

void Instrument::applyEnvelopes(void (*apply)(Envelope&, float), float v, bool breathToo) {
    EngineState& e = engine.engine;
    for (Envelope& env : e.voiceEnv) apply(env, v);
    apply(e.bassEnv, v);
    if (breathToo) apply(e.breathEnv, v);
}

void Instrument::applyParameter(int32_t index, float v) {
    EngineState& e = engine.engine;
    RenderState& r = engine.render;
    Effects& fx = engine.effects;
    constexpr auto relaxed = std::memory_order_relaxed;
    if (index != kVoiceCountParameter) v = engineValue(index, v);

    switch (index) {
    case kVoiceCountParameter: setVoiceCount(e, v); break;
    case kParamVolume: r.outputVolume.store(v, relaxed); break;
    case kParamPan: break;
    case kParamMasterP:
        // A program starts with the wheel's bend dropped until it moves
        // again; automation sending the value every block leaves the bend
        // in force, as the wheel has not moved.
        if (isProgramLoading()) e.bendWheel = 0.0;
        e.masterPitch.store(2.0f * v - 1.0f, relaxed);
        updatePitch(e);
        break;
    case kParamVelocityAmp:
        applyEnvelopes([](Envelope& env, float p) {
            env.velocityDepth = envelopeVelocityDepth(p);
            env.recompute();
        }, v, false);
        break;
    case kParamHP: {
        float h = (r.hpSmoothed + v) * 0.5f;
        r.monoToneStage.retune(h);
        OnePole& lowCut = e.onePoleBank[kLowCutFilterSlot];
        lowCut.coefficient = lowCutFrequency(h) * kOnePoleTwoPi / lowCut.sampleRate;
        r.hpSmoothed = h;
        break;
    }
    case kParamBrigthness:
        fx.shelf.setBrightness(v);
        r.presenceAmount.store(v, relaxed);
        break;
    case kParamWaveform: {
        // A restored bank may hold values outside 0..1; the mode stays a valid index.
        int32_t mode = static_cast<int32_t>(v * kWaveformSteps);
        mode = mode < 0 ? 0 : (mode >= kWaveformModes ? kWaveformModes - 1 : mode);
        // Automation sends the value again every block: only a new mode,
        // whose voices would start from another waveform's state, silences them.
        if (mode == e.waveformMode.load(relaxed)) break;
        e.waveformMode.store(mode, relaxed);
        engine.flushVoices();
        break;
    }
    case kParamEnvAttack:
        applyEnvelopes([](Envelope& env, float p) {
            env.attackTime = envelopeAttackTime(p);
            env.recompute();
        }, v, false);
        break;
    case kParamEnvDecay:
        applyEnvelopes([](Envelope& env, float p) {
            env.decayTime = envelopeDecayTime(p);
            env.recompute();
        }, v, false);
        break;
    case kParamEnvSustain:
        applyEnvelopes([](Envelope& env, float p) { env.sustainLevel = envelopeSustainLevel(p); }, v, false);
        break;
    case kParamEnvRelease:
        applyEnvelopes([](Envelope& env, float p) {
            env.releaseMultiplier = envelopeReleaseMultiplier(p, env.sampleRate);
            env.recompute();
        }, v, true);
        break;
    case kParamViolaLevel: e.sectionLevel[kLevelViola].store(v, relaxed); break;
    case kParamViolinLevel: e.sectionLevel[kLevelViolin].store(kViolinScale * v, relaxed); break;
    case kParamBrassLevel: e.sectionLevel[kLevelBrass].store(v, relaxed); break;
    case kParamHornLevel: e.sectionLevel[kLevelHorn].store(v, relaxed); break;
    case kParamContrabassLevel: e.sectionLevel[kLevelContrabass].store(kBassScale * v, relaxed); break;
    case kParamCelloLevel: e.sectionLevel[kLevelCello].store(kBassScale * v, relaxed); break;
    case kParamViolaSwitch:
    case kParamViolinSwitch:
    case kParamBrassSwitch:
    case kParamHornSwitch:
    case kParamContrabassSwitch:
    case kParamCelloSwitch:
        e.sectionSwitch[kSwitchForParameter[index - kParamViolaSwitch]].store(v, relaxed);
        break;
    case kParamKSplit: {
        // Steps outside 0..7 (only from an unclamped value) leave the split as it is.
        float scaled = v * 7.0f;
        if (!(scaled >= 0.0f && scaled < static_cast<float>(kSplitSteps))) break;
        const float split = kSplitValues[static_cast<int32_t>(scaled)];
        // Only a split that moves lets go of the bass: the same step sent
        // again leaves the keys where they are.
        if (split == e.splitValue.load(relaxed)) break;
        e.splitValue.store(split, relaxed);
        e.bassEnv.release();
        e.bassNotes.clear();
        break;
    }
    case kParamVlphs: e.violinPhaseOffset.store(0.5f * v, relaxed); break;
    case kParamConfigs: break;
    case kParamChorus: fx.chorus.setOn(v); break;
    case kParamDepth1: fx.chorus.setDepthSlow(v); break;
    case kParamDepth6: fx.chorus.setDepthFast(v); break;
    case kParamWide: fx.chorus.setWidth(v); break;
    case kParamStereo: fx.chorus.setSpread(v); break;
    case kParamDryAdd: fx.chorus.setDryAdd(v); break;
    case kParamPhaser: fx.phaserOn.store(v, relaxed); break;
    case kParamRate: fx.phaser.setRate(v * v); break;
    case kParamAmnt: fx.phaser.setFeedback(v); break;
    case kParamStages: applyPhaserStages(fx, v, sampleRate()); break;
    case kParamWidth: fx.phaser.setWidth(v); break;
    case kParamReverb:
        // The tail clears when the reverb turns on or off, not when the same
        // switch position is sent again.
        if (switchOn(v) != switchOn(fx.reverbOn.load(relaxed))) applyReverbSwitch(fx, v, e.engineSampleRate);
        else fx.reverbOn.store(v, relaxed);
        break;
    case kParamMix: applyReverbMix(fx, v); break;
    case kParamSize: applyReverbSize(fx, v); break;
    case kParamBrite: applyReverbBrite(fx, v); break;
    case kParamSpring:
        applySpring(fx, v, engineParameterValue(kParamMix), engineParameterValue(kParamSize),
                    engineParameterValue(kParamBrite));
        break;
    default: break;
    }
}
