// The chain of the render, in the order of the signal flow: per sample, and
// over the stretches of samples between events that the render runs.
#include <cmath>

#include "engine/master_phase.h"
#include "engine/parameter_index.h"
#include "render/denormal_mode.h"
#include "render/render_stages.h"
#include "render/reverb_stretch.h"
#include "render/voice_stage.h"

namespace {

constexpr std::memory_order kLoad = std::memory_order_relaxed;

constexpr float kDitherScale = 1e-10f;
constexpr float kBreathLevel = 0.04f;
constexpr float kBodyHpThreshold = 0.01f;
constexpr float kBodyHz = 2100.0f;
constexpr float kBodyDamping = 1.14f;
constexpr float kBassFadeFloor = 0.0001f;
constexpr float kBassGain = 1.5f;
constexpr float kBassSectionGain = 0.4f;
constexpr float kBassPhaseOffset = 0.001f;
constexpr float kEffectsGain = 4.0f;
constexpr float kOutputGain = 4.0f;
constexpr float kSleepSeconds = 4.0f;
constexpr double kLimiterFloor = 1e-5;
constexpr double kLimiterThresholdDb = -1.0;
constexpr double kLimiterSlope = 0.99;
// Below this follower level the limit is certainly not reached (about
// -1.01 dB), so the logarithm can be skipped.
constexpr double kLimiterSkipBelow = 0.8899;
// A follower this low acts on nothing; resting it at 0 keeps it off denormals.
constexpr double kFollowerRest = 1e-30;
constexpr double kSilentFollower = 1e-7;

float ditherNoise(int32_t draw) {
    return (static_cast<float>(draw) / 32768.0f - 0.5f) * kDitherScale;
}

void addBreathNoise(EngineState& e, float frame[2], float breath) {
    frame[0] += breath * e.noiseTable[e.noiseIndex];
    frame[1] = frame[0];
}

void addBody(SynthEngine& s, float frame[2], float breath, float hp) {
    RenderState& r = s.render;
    if (hp >= kBodyHpThreshold) return;
    frame[0] += 0.5f * r.bodyFilter.process(frame[0]);
    frame[1] = frame[0];
    // Takes effect from the next sample; while the body is off nothing reads it.
    r.bodyFilter.modulate(1.0f + s.engine.noiseTable[s.engine.noiseIndex] * breath);
}

void lowCut(EngineState& e, float frame[2]) {
    float x = frame[0];
    float lp = e.onePoleBank[kLowCutFilterSlot].tick(x);
    frame[0] = x - (lp + kOnePoleOffset);
}

// With `settled`, the glide is known to be at the setting for the stretch.
[[gnu::always_inline]] inline void presence(SynthEngine& s, float frame[2], bool settled = false) {
    float x = frame[0];
    RenderState& r = s.render;
    const float lp = r.presenceFit.active() ? static_cast<float>(r.presenceFit.process(x))
                                            : s.engine.onePoleBank[kPresenceFilterSlot].tick(x);
    const float target = r.presenceAmount.load(kLoad);
    const float amount = settled ? target : r.presenceGlide.step(target, r.glideStep);
    frame[0] = 0.5f * (x + 2.0f * amount * (x - (lp + kOnePoleOffset)));
    frame[1] = frame[0];
}

// Falls for 100 samples on a new bass pitch, then rises for 100 (at 44.1 kHz;
// other rates keep the times).
void stepBassFade(EngineState& e, RenderState& r) {
    if (!e.bassPitchChanged) return;
    if (r.bassFadeDone) r.bassFadeLevel -= r.bassTiming.fadeStep;
    if (r.bassFadeLevel <= kBassFadeFloor) {
        r.bassFadeIn = 1;
        r.bassFadeDone = 0;
    }
    if (r.bassFadeIn) r.bassFadeLevel += r.bassTiming.fadeStep;
    if (r.bassFadeLevel >= 1.0f) {
        r.bassFadeLevel = 1.0f;
        e.bassPitchChanged = 0;
        r.bassFadeIn = 0;
        r.bassFadeDone = 1;
    }
}

// The columns of the bass's pitch (the cello's and the contrabass's, an
// octave and two under the key). Through the fall the old pitch still
// sounds, so its columns stay.
void chooseBassBands(const EngineState& e, RenderState& r) {
    if (e.bassPitchChanged && r.bassFadeDone) return;
    const double hz = voiceHz(e, kBassSlot);
    if (hz == r.bassBandHz) return;
    r.bassBandHz = hz;
    r.celloBand = noteBandOffset(0.5 * hz);
    r.contrabassBand = noteBandOffset(0.25 * hz);
}

// A bass section reads the feedback sine's column of its note.
float bassTick(const EngineState& e, int32_t band, float phase) { return readCycleColumn(e.sineBands + band, phase); }

void addBassVoice(SynthEngine& s, float frame[2]) {
    EngineState& e = s.engine;
    RenderState& r = s.render;
    if (e.bassEnv.idle()) return;
    r.voicesActive = 1;
    const double p = bassVoicePhase(e);
    stepBassFade(e, r);
    chooseBassBands(e, r);
    // The phase of the fall's length earlier: the old pitch sounds through the fall.
    const float q = r.bassPhaseRing.ring(static_cast<float>(p), r.bassTiming.ringLength);
    const float amp = e.bassEnv.tick() * r.bassFadeLevel * kBassGain;
    const float contrabassLevel =
        r.levelGlide[kLevelContrabass].step(e.sectionLevel[kLevelContrabass].load(kLoad), r.glideStep);
    const float celloLevel = r.levelGlide[kLevelCello].step(e.sectionLevel[kLevelCello].load(kLoad), r.glideStep);
    if (sectionOn(e, kSwitchContrabass)) {
        float y = bassTick(e, r.contrabassBand, 0.5f * q + kBassPhaseOffset) * contrabassLevel * amp *
                  kBassSectionGain;
        y = r.contrabassFilter.process(y);
        frame[0] += e.dcBlockers[1].tick(y);
    }
    if (sectionOn(e, kSwitchCello)) {
        float y = bassTick(e, r.celloBand, q) * celloLevel * amp * kBassSectionGain;
        y = r.celloFilter.process(y);
        frame[0] += e.dcBlockers[0].tick(y);
    }
}

void tone(RenderState& r, float frame[2], float dither) {
    const float low =
        r.toneFit.active() ? static_cast<float>(r.toneFit.process(frame[0])) : r.toneFilter.process(frame[0]);
    frame[0] = static_cast<float>(r.monoToneStage.process(low + dither));
    frame[1] = frame[0];
}

void countSilence(EngineState& e, RenderState& r) {
    r.silenceCount += 1.0f;
    if (r.silenceCount > kSleepSeconds * e.engineSampleRate) {
        e.sleeping = 1;
        r.silenceCount = 0.0f;
    }
}

// The volume scales the tails too: applied only while voices sound, the
// reverb and chorus tail would jump up by 1/volume as the last voice ends.
[[gnu::always_inline]] inline void applyGain(SynthEngine& s, float frame[2], bool settled = false) {
    frame[0] *= kEffectsGain;
    frame[1] *= kEffectsGain;
    RenderState& r = s.render;
    const float target = r.outputVolume.load(kLoad);
    const float volume = settled ? target : r.volumeGlide.step(target, r.glideStep);
    frame[0] *= volume;
    frame[1] *= volume;
    if (!s.render.voicesActive) countSilence(s.engine, s.render);
}

// The sound before a program change, fading out over what follows.
void addFade(RenderState& r, float& left, float& right) {
    if (r.fadePosition >= r.fadeLength) return;
    left += r.fade[0][r.fadePosition];
    right += r.fade[1][r.fadePosition];
    ++r.fadePosition;
}

// kFading: a program change's fade-out may still be playing (a stretch
// knows it will not be, and skips the check).
template <bool kFading = true>
[[gnu::always_inline]] inline void writeOutput(SynthEngine& s, const float frame[2]) {
    RenderState& r = s.render;
    const double gain = limiterGain(r, frame[0], frame[1]);
    float left = static_cast<float>(frame[0] * kOutputGain * gain);
    float right = static_cast<float>(frame[1] * kOutputGain * gain);
    if constexpr (kFading) addFade(r, left, right);
    *r.outputCursor[0]++ = left;
    *r.outputCursor[1]++ = right;
    if (r.outputEnvelope < kSilentFollower) countSilence(s.engine, r);
}

// The host's values the chain reads: "HP" every awake sample, "Stages"
// while the phaser runs (read either way: the switch may change before the
// phaser looks).
struct ChainValues {
    float hp;
    float stages;
};

ChainValues readChainValues(const RenderHost& host) {
    return {host.parameterValue(kParamHP), host.parameterValue(kParamStages)};
}

// Steps 1 and 4 of an awake sample, after its draw and its events, up to
// the master phases.
float beginAwake(SynthEngine& s, int32_t draw) {
    EngineState& e = s.engine;
    float* frame = e.mixFrame;
    // Events leave the frame at (0, 0) when they touch it at all, so it may
    // be cleared after them.
    frame[0] = frame[1] = 0.0f;
    s.render.brassBus = 0.0f;
    if (++e.noiseIndex >= kNoiseTableSize) e.noiseIndex = 0;
    s.render.voicesActive = 0;
    return ditherNoise(draw);
}

// Steps 9 on, with the voices' mix in the left slot.
void afterVoices(SynthEngine& s, ChainValues values, float dither) {
    EngineState& e = s.engine;
    RenderState& r = s.render;
    float* frame = e.mixFrame;
    const float breath = kBreathLevel * e.breathEnv.tick() + dither;
    addBreathNoise(e, frame, breath);
    addBody(s, frame, breath, values.hp);
    s.effects.shelf.tick(frame);
    lowCut(e, frame);
    presence(s, frame);
    addBassVoice(s, frame);
    tone(r, frame, dither);

    processChorus(s.effects, frame);
    if (s.effects.phaserOn.load(kLoad) > 0.5f) processPhaser(s.effects, frame, values.stages);
    processReverb(s.effects, frame);

    applyGain(s, frame);
    writeOutput(s, frame);
}

// A stretch's frames, taken through the chain stage after stage: each
// stage's loop carries only its own state from sample to sample, so the
// samples overlap in the processor where the whole chain per sample could
// not. Every stage does per sample exactly what it does in afterVoices.
struct StretchFrames {
    int32_t length = 0;
    float left[kStretchLength];
    float right[kStretchLength];
    float dither[kStretchLength];
    uint8_t active[kStretchLength];
};

template <typename Stage>
void eachFrame(StretchFrames& f, Stage stage) {
    for (int32_t k = 0; k < f.length; ++k) {
        float frame[2] = {f.left[k], f.right[k]};
        stage(frame, k);
        f.left[k] = frame[0];
        f.right[k] = frame[1];
    }
}

void chainStretch(SynthEngine& s, const VoiceStretch& voices, StretchFrames& f, ChainValues values) {
    EngineState& e = s.engine;
    RenderState& r = s.render;
    Effects& fx = s.effects;
    const bool bass = !e.bassEnv.idle();
    // Settings hold within a stretch: glides at them at its start stay there.
    const bool presenceStill = r.presenceGlide.settled(r.presenceAmount.load(kLoad));
    const bool volumeStill = r.volumeGlide.settled(r.outputVolume.load(kLoad));
    eachFrame(f, [&](float frame[2], int32_t k) {
        if (++e.noiseIndex >= kNoiseTableSize) e.noiseIndex = 0;
        frame[0] = voices.mixSample(r, k);
        frame[1] = 0.0f;
        const float breath = kBreathLevel * e.breathEnv.tick() + f.dither[k];
        addBreathNoise(e, frame, breath);
        addBody(s, frame, breath, values.hp);
        fx.shelf.tick(frame);
        lowCut(e, frame);
        presence(s, frame, presenceStill);
        if (!bass) return;
        for (int32_t c = 0; c < kPitchClasses; ++c) e.masterPhase[c] = voices.phases[k][c];
        r.voicesActive = 0;
        addBassVoice(s, frame);
        f.active[k] |= r.voicesActive;
    });
    if (bass)
        for (int32_t c = 0; c < kPitchClasses; ++c) e.masterPhase[c] = voices.phases[f.length - 1][c];
    if (fx.chorus.isOn()) {
        ChorusSteps chorus(fx.chorus);
        eachFrame(f, [&](float frame[2], int32_t k) {
            tone(r, frame, f.dither[k]);
            chorus.process(frame);
        });
    } else {
        eachFrame(f, [&](float frame[2], int32_t k) {
            tone(r, frame, f.dither[k]);
            processChorus(fx, frame);
        });
    }
    if (fx.phaserOn.load(kLoad) > 0.5f) {
        ToneStagePair tones(fx.leftToneStage, fx.rightToneStage);
        eachFrame(f, [&](float frame[2], int32_t) {
            processPhaserStages(fx, frame, values.stages);
            tones.process(frame);
        });
        tones.store(fx.leftToneStage, fx.rightToneStage);
    }
    if (fx.reverbOn.load(kLoad) > 0.5f && !processReverbStretch(fx, f.left, f.right, f.length))
        eachFrame(f, [&](float frame[2], int32_t) { processReverb(fx, frame); });
    // No fade-out left to play: the output stage skips it for the stretch.
    if (r.fadePosition < r.fadeLength) {
        eachFrame(f, [&](float frame[2], int32_t k) {
            r.voicesActive = f.active[k];
            applyGain(s, frame, volumeStill);
            writeOutput<true>(s, frame);
        });
    } else {
        eachFrame(f, [&](float frame[2], int32_t k) {
            r.voicesActive = f.active[k];
            applyGain(s, frame, volumeStill);
            writeOutput<false>(s, frame);
        });
    }
    e.mixFrame[0] = f.left[f.length - 1];
    e.mixFrame[1] = f.right[f.length - 1];
}

}  // namespace

// Steps 3 on of an awake sample, the voices sample by sample.
void renderAwake(SynthEngine& s, RenderHost& host, int32_t draw, bool paraphonic) {
    const float dither = beginAwake(s, draw);
    advanceMasterPhases(s.engine);
    s.engine.mixFrame[0] = mixVoices(s, paraphonic);
    afterVoices(s, readChainValues(host), dither);
}

// Asleep with the follower at rest, every sample is a zero out and one more
// count towards sleep, which it already is. The dispatcher touches the count
// only for a message, and every message wakes the engine, so between
// messages the count and the dither generator (which dispatch never draws
// from) run in registers.
Woken restAsleep(SynthEngine& s, RenderHost& host, int32_t position, int32_t frames) {
    EngineState& e = s.engine;
    RenderState& r = s.render;
    os::Random15 random = e.random;
    float count = r.silenceCount;
    const double asleepAfter = kSleepSeconds * e.engineSampleRate;
    float* left = r.outputCursor[0];
    float* right = r.outputCursor[1];
    Woken woken{frames + 1, 0};
    for (; position <= frames; ++position) {
        const int32_t draw = random.next();
        e.random = random;
        r.silenceCount = count;
        host.processDueEvents(position);
        if (!e.sleeping) {
            woken = {position, draw};
            break;
        }
        float frame[2] = {0.0f, 0.0f};
        addFade(r, frame[0], frame[1]);
        *left++ = frame[0];
        *right++ = frame[1];
        count += 1.0f;
        if (count > asleepAfter) count = 0.0f;
    }
    if (e.sleeping) r.silenceCount = count;
    r.outputCursor[0] = left;
    r.outputCursor[1] = right;
    return woken;
}

// The draw and the events of one sample; false when it stays asleep, and
// then its output stage has run.
bool dispatchSample(SynthEngine& s, RenderHost& host, int32_t position, int32_t& draw) {
    EngineState& e = s.engine;
    draw = e.random.next();
    host.processDueEvents(position);
    if (!e.sleeping) return true;
    float* frame = e.mixFrame;
    frame[0] = frame[1] = 0.0f;
    writeOutput(s, frame);
    return false;
}

namespace {

// Samples from `position` on that may run as one stretch: no event due
// after the first, and the silence count cannot reach sleep before the last
// (it grows by at most two a sample).
int32_t stretchLength(const SynthEngine& s, const RenderHost& host, int32_t position, int32_t frames) {
    int32_t n = frames - position + 1;
    if (n > kStretchLength) n = kStretchLength;
    const int32_t next = host.nextEventPosition(position + 1);
    if (next - position < n) n = next - position;
    const double room = (kSleepSeconds * s.engine.engineSampleRate - s.render.silenceCount) / 2.0;
    if (room + 1.0 < n) n = static_cast<int32_t>(room) + 1;
    return n < 1 ? 1 : n;
}

void renderStretches(SynthEngine& s, RenderHost& host, int32_t frames, bool paraphonic) {
    DenormalsFlushed flushed(s.flushDenormals);
    for (int32_t position = 1; position <= frames;) {
        int32_t draw = 0;
        if (s.engine.sleeping && s.render.outputEnvelope == 0.0) {
            const Woken woken = restAsleep(s, host, position, frames);
            position = woken.position;
            if (position > frames) break;
            draw = woken.draw;
        } else if (!dispatchSample(s, host, position, draw)) {
            ++position;
            continue;
        }
        // Awake, with the events of `position` done.
        flushed.engage();
        const int32_t n = stretchLength(s, host, position, frames);
        if (n == 1) {
            // A stretch of one sample gains nothing over the sample itself.
            renderAwake(s, host, draw, paraphonic);
            ++position;
            continue;
        }
        VoiceStretch voices;
        runVoiceStretch(s, paraphonic, n, voices);
        const ChainValues values = readChainValues(host);
        StretchFrames chain{};
        chain.length = n;
        for (int32_t k = 0; k < n; ++k) {
            if (k > 0) {
                draw = s.engine.random.next();
                host.processDueEvents(position + k);
            }
            chain.dither[k] = ditherNoise(draw);
            chain.active[k] = voices.active[k];
        }
        chainStretch(s, voices, chain, values);
        position += n;
    }
}

}  // namespace

BlockEntry enterBlock(SynthEngine& s, RenderHost& host, float** outputs, int32_t frames) {
    RenderState& r = s.render;
    if (host.programLoading()) {
        // A program is being applied: the block is silence.
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
        return {false, false};
    }
    // The body's design at its resting cutoff, which the breath then moves;
    // the tone filter's cutoff is the same at every rate.
    if (r.bodyFilter.hz != kBodyHz || r.bodyFilter.k != kBodyDamping) {
        r.bodyFilter.k = kBodyDamping;
        r.bodyFilter.setCutoff(kBodyHz);
    }
    if (r.toneFilter.hz != kToneFilterHz) r.toneFilter.setCutoff(kToneFilterHz);
    const bool paraphonic = host.parameterValue(kParamConfigs) > 0.5f;
    r.outputCursor[0] = outputs[0];
    r.outputCursor[1] = outputs[1];
    if (!s.engine.sleeping) {
        const float hostRate = host.hostSampleRate();
        if (static_cast<double>(hostRate) != s.engine.engineSampleRate) host.setSampleRate(hostRate);
    }
    r.voicesActive = 1;
    return {true, paraphonic};
}

// Peak limiter at -1 dB that removes 99 % of the excess.
double limiterGain(RenderState& r, float left, float right) {
    const float level = std::fabs(right + left) * 0.5f;
    double envelope = r.outputEnvelope;
    if (level > envelope) envelope += (level - envelope) * r.limiterAttack;
    else envelope -= r.limiterRelease * envelope;
    if (envelope < kFollowerRest) envelope = 0.0;
    r.outputEnvelope = envelope;

    if (envelope < kLimiterSkipBelow) return 1.0;
    const double db = 20.0 * std::log10(envelope > kLimiterFloor ? envelope : kLimiterFloor);
    if (db < kLimiterThresholdDb) return 1.0;
    return std::pow(10.0, -kLimiterSlope * (db + 1.0) / 20.0);
}

void SynthEngine::renderBlock(RenderHost& host, float** outputs, int32_t frames) {
    const BlockEntry entry = enterBlock(*this, host, outputs, frames);
    if (entry.renders) renderStretches(*this, host, frames, entry.paraphonic);
    host.eventsDone();
}
