#pragma once
// The render routine's own fields: output cursors, sleep counting, the
// limiter's follower, the bass fade, and its filters and tone stages.
#include <atomic>
#include <cstdint>

#include "render/delay_b.h"
#include "render/state_variable_filter.h"
#include "render/tone_stage.h"

constexpr int kBassPhaseRingLength = 100;  // delays the bass phase by 99 samples

struct RenderState {
    float* outputCursor[2] = {nullptr, nullptr};
    uint8_t voicesActive = 0;
    float silenceCount = 0.0f;
    std::atomic<float> outputVolume{0.3f};    // "Volume"
    double outputEnvelope = 0.0;              // the limiter's peak follower
    float brassBus = 0.0f;
    std::atomic<float> presenceAmount{0.815f};  // "Brigthness"
    float bassFadeLevel = 1.0f;
    uint8_t bassFadeIn = 0;
    uint8_t bassFadeDone = 1;
    DelayB bassPhaseRing;

    StateVariableFilter brassFilter;
    StateVariableFilter hornFilter;
    StateVariableFilter celloFilter;
    StateVariableFilter contrabassFilter;
    StateVariableFilter bodyFilter;
    StateVariableFilter toneFilter;

    ToneStage monoToneStage;  // the left and right stages sit with the phaser

    float hpSmoothed = 0.0f;  // running average of "HP", kept by parameter application
};
