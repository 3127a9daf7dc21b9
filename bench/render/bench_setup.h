#pragma once
// Settings the render benchmarks share: every effect on as a heavy program
// would have them.
#include "render/effects.h"

constexpr double kBenchRate = 44100.0;
constexpr int32_t kBenchBlock = 512;
constexpr float kBenchStages = 0.75f;  // four stages and the pre-filter

inline void setEffectsFullLoad(Effects& fx, double rate) {
    fx.shelf.setBrightness(0.815f);
    Chorus& c = fx.chorus;
    c.setOn(1.0f);
    c.setDepthSlow(0.6f);
    c.setDepthFast(0.5f);
    c.setWidth(0.5f);
    c.setSpread(0.7f);
    c.setDryAdd(0.3f);
    fx.phaserOn.store(1.0f);
    fx.phaser.setRate(0.4f * 0.4f);
    fx.phaser.setFeedback(0.5f);
    fx.phaser.setWidth(0.8f);
    applyPhaserStages(fx, kBenchStages, rate);
    applyReverbSwitch(fx, 1.0f, rate);
    applyReverbMix(fx, 0.4f);
    applyReverbSize(fx, 0.7f);
    applyReverbBrite(fx, 0.5f);
    applySpring(fx, 0.5f, 0.4f, 0.7f, 0.5f);
}
