#pragma once
// The render routine's own fields: output cursors, sleep counting, the
// limiter's follower, the bass fade, and its filters and tone stages.
#include <atomic>
#include <cstdint>

#include "render/delay_b.h"
#include "render/glide.h"
#include "render/reference_fit.h"
#include "render/state_variable_filter.h"
#include "render/tone_stage.h"

// At 44.1 kHz a new bass pitch fades out over 100 samples while the ring
// delays the phase by 99, so the old pitch sounds through the fall; other
// rates keep those times.
constexpr int kBassPhaseRingLength = 100;
constexpr float kBassFadeStep = 0.01f;
constexpr int kGlidedLevels = 6;
// The sound before a program change fades out over this long, played over
// the start of what follows.
constexpr double kFadeOutSeconds = 0.005;
constexpr int kFadeCapacity = 2048;  // 5 ms up to 409.6 kHz          // viola, violin, brass, horn, contrabass, cello

// The limiter's follower per sample at 44.1 kHz; other rates keep its times.
constexpr double kLimiterAttack = 0.202885692337;
constexpr double kLimiterRelease = 0.01085387128;

// A per-sample smoothing coefficient as at 44.1 kHz, for this rate.
double limiterCoefficient(double atReference, double sampleRate);

struct BassTiming {
    int ringLength = kBassPhaseRingLength;
    float fadeStep = kBassFadeStep;
};
BassTiming bassTiming(double sampleRate);

// The tone filter: two low-pass stages at the same cutoff at every rate.
constexpr float kToneFilterHz = 6450.0f;
constexpr float kToneFilterDamping = 1.4f;

struct RenderState {
    float* outputCursor[2] = {nullptr, nullptr};
    uint8_t voicesActive = 0;
    float silenceCount = 0.0f;
    std::atomic<float> outputVolume{0.3f};    // "Volume"
    double outputEnvelope = 0.0;              // the limiter's peak follower
    double limiterAttack = kLimiterAttack;    // the follower's steps at the engine's rate
    double limiterRelease = kLimiterRelease;
    float brassBus = 0.0f;
    std::atomic<float> presenceAmount{0.815f};  // "Brigthness"
    float bassFadeLevel = 1.0f;
    uint8_t bassFadeIn = 0;
    uint8_t bassFadeDone = 1;
    BassTiming bassTiming;
    // Away from 44.1 kHz the bass reads the feedback sine's shape columns:
    // the columns of its two sections and the pitch they were chosen for.
    double bassBandHz = -1.0;
    int32_t celloBand = 0;
    int32_t contrabassBand = 0;
    DelayB bassPhaseRing;

    StateVariableFilter brassFilter;
    StateVariableFilter hornFilter;
    StateVariableFilter celloFilter;
    StateVariableFilter contrabassFilter;
    StateVariableFilter bodyFilter;
    StateVariableFilter toneFilter;
    // Above 44.1 kHz these filters run as fits to their 44.1 kHz responses
    // (reference_fit.h): the brass and horn bands, the tone filter and the
    // presence filter's low-pass.
    FittedFilter brassFit;
    FittedFilter hornFit;
    FittedFilter toneFit;
    FittedFilter presenceFit;

    ToneStage monoToneStage;  // the left and right stages sit with the phaser

    float hpSmoothed = 0.0f;  // running average of "HP", kept by parameter application

    // The gains the render reads from the settings, gliding to them.
    float glideStep = glideCoefficient(44100.0);
    Glide volumeGlide;
    Glide presenceGlide;
    Glide levelGlide[kGlidedLevels];  // in the order of the engine's section levels

    // The fade-out still to be played, added to the output after the limiter.
    int32_t fadeLength = 0;
    int32_t fadePosition = 0;
    float fade[2][kFadeCapacity] = {};
    float fadeScratch[2][kFadeCapacity] = {};
};
