#pragma once
// Everything after the voice mix that the render runs per sample: the
// brightness shelf, the ensemble chorus, the phaser with its pre-filter and
// tone stages, and the spring path with the room reverb.
#include <atomic>

#include "engine/brightness_shelf.h"
#include "engine/one_pole.h"
#include "render/chorus.h"
#include "render/fractional_delay.h"
#include "render/phaser.h"
#include "render/reverb.h"
#include "render/tone_stage.h"

constexpr double kSpringCapacityDivisor = 8.0;
constexpr double kSpringDelayFactor = 0.09090909090909091;  // fs / 11
constexpr float kSpringThreshold = 0.1f;
constexpr float kSpringRoomThreshold = 0.3f;

struct Effects {
    BrightnessShelf shelf;

    Chorus chorus;  // chorusOn and the other chorus settings live in it

    Phaser phaser;  // with its two phaserPreFilter records
    std::atomic<float> phaserOn{1.0f};
    ToneStage leftToneStage;
    ToneStage rightToneStage;

    StereoReverb reverb;
    std::atomic<float> reverbOn{1.0f};
    std::atomic<float> springAmount{0.0f};
    std::atomic<float> springLevel{0.0f};
    Glide springGlide;  // springLevel as the spring takes it (the reverb's glide step)
    float springFeedback = 0.0f;
    FractionalDelay springDelay;
    float springBuildDelay = 0.0f;  // the delay it was built with, within its capacity
    OnePole springToneFilter;  // low-pass, in the spring feedback path
};

// Engine build at engineRate; baseRate is the host's rate for the pre-filters.
bool buildEffects(Effects& fx, double engineRate, double baseRate);

// The effect part of resetting voices: delay lines, rings, LFOs, shelf and
// pre-filter states. The reverb, phaser sweep and tone stages stay.
void resetEffectState(Effects& fx, double engineRate);

// What resetting voices leaves of the effects, silenced too: the reverb's
// buffers and loops, the spring feedback, the phaser stages (its sweep back
// at the centre) and the stereo tone stages. Nothing of an earlier sound or
// rate is left to carry on.
void clearEffectTails(Effects& fx);

// The effect part of a sample-rate change. stagesValue is the current
// "Stages" value, which decides whether the pre-filters are redesigned.
void setEffectsSampleRate(Effects& fx, double fs, float stagesValue);

// Parameter rows, in engine units where a row computes them.
void applyPhaserStages(Effects& fx, float v, double baseRate);
double phaserPreFilterHz(float stagesValue);
void applyReverbSwitch(Effects& fx, float v, double engineRate);
void applyReverbMix(Effects& fx, float mix);
void applyReverbSize(Effects& fx, float size);
void applyReverbBrite(Effects& fx, float brite);
void applySpring(Effects& fx, float spring, float mix, float size, float brite);

inline float limitTo(float v, float bound) {
    return v > bound ? bound : (v < -bound ? -bound : v);
}

// NaN and denormal become 0; the rest is held within +-bound.
inline float guardOutput(float v, float bound) {
    if (v != v) return 0.0f;
    return limitTo(flushReverb(v), bound);
}

// Mono in the left slot becomes stereo; with the switch off the right slot
// carries half of the left.
inline void processChorus(Effects& fx, float frame[2]) {
    if (fx.chorus.isOn()) fx.chorus.process(frame);
    else frame[1] = 0.5f * frame[0];
}

// The pre-filter and the phaser proper, without the tone stages.
inline void processPhaserStages(Effects& fx, float frame[2], float stagesValue) {
    if (stagesValue >= 0.5f) {
        for (int ch = 0; ch < 2; ++ch) {
            float y = fx.phaser.phaserPreFilter[ch].tick(2.0f * frame[ch]);
            frame[ch] = guardOutput(y, kPhaserPreFilterLimit);
        }
    }
    fx.phaser.process(frame);
}

inline void processPhaser(Effects& fx, float frame[2], float stagesValue) {
    if (!(fx.phaserOn.load(kRelaxed) > 0.5f)) return;
    processPhaserStages(fx, frame, stagesValue);
    frame[0] = static_cast<float>(fx.leftToneStage.process(frame[0]));
    frame[1] = static_cast<float>(fx.rightToneStage.process(frame[1]));
}

inline void processReverb(Effects& fx, float frame[2]) {
    if (!(fx.reverbOn.load(kRelaxed) > 0.5f)) return;
    float left = frame[0];
    float right = frame[1];
    float s = fx.springAmount.load(kRelaxed);
    if (s > kSpringThreshold) {
        float x = limitTo((left - right) * s, 1.0f);
        float lp = fx.springToneFilter.tick(0.9f * fx.springFeedback);
        float u = s * (x + 0.5f * (lp + kOnePoleOffset));
        float y = limitTo(
            fx.springDelay.push(u) * fx.springGlide.step(fx.springLevel.load(kRelaxed), fx.reverb.glideStep), 1.0f);
        left += 0.5f * y;
        right += 0.5f * y;
    }
    fx.reverb.process(left, right);
    float outL = flushReverb(fx.reverb.outL);
    float z = 0.5f * outL + right;
    fx.springFeedback = z - 0.5f * (z * z * z);
    frame[0] = guardOutput(2.0f * outL, 4.0f);
    frame[1] = guardOutput(2.0f * fx.reverb.outR, 4.0f);
}
