#pragma once
// Linear attack and decay, held sustain, exponential release; the peak is
// shaped by velocity and, optionally, by a scaling key.
#include <cstdint>

constexpr int32_t kStageAttack = 0;
constexpr int32_t kStageDecay = 1;
constexpr int32_t kStageSustain = 2;
constexpr int32_t kStageRelease = 3;
constexpr int32_t kStageIdle = 4;

constexpr float kEnvelopeFloor = 0.001f;   // below this level a release falls straight to 0
// That last fall is a line that takes the exponential's slope at the floor,
// steepened where needed so that it takes at most this long: a release
// that stopped at the floor would end in a step.
constexpr float kReleaseTailLongest = 0.02f;
constexpr float kInv127 = 0.007874016f;

struct Envelope {
    float attackTime = 0.001f;      // seconds from 0 to the peak
    float decayTime = 0.0f;         // seconds from the peak to 0 at the decay rate
    float sustainLevel = 1.0f;      // fraction of the peak
    float attackStep = 0.01f;
    float decayStep = 0.01f;
    float velocityGain = 1.27f;
    float level = 0.0f;
    int32_t stage = kStageIdle;
    float velocityDepth = 1.0f;
    double sampleRate = 44100.0;
    float levelScaleAmount = 0.0f;
    int32_t scaleKeyLow = 0;
    int32_t scaleKeyHigh = 127;
    float sustainTarget = 1.0f;
    float peak = 1.0f;
    int32_t scaleKey = 60;
    float releaseMultiplier = 0.0f;  // per-sample factor, just below 1
    float tailStep = 0.0f;           // the fall per sample below the floor

    // Starts the attack from the present level.
    void trigger(int32_t velocity, int32_t key);
    void release();
    void silence() {
        stage = kStageIdle;
        level = 0.0f;
    }
    void recompute();

    bool idle() const { return stage == kStageIdle; }
    float releaseTailStep() const;

    float tick() {
        if (stage == kStageSustain) return level;  // the common case, first
        switch (stage) {
        case kStageAttack:
            level += attackStep;
            if (level >= peak) {
                level = peak;
                stage = kStageDecay;
            }
            break;
        case kStageDecay:
            level -= decayStep;
            if (level <= sustainTarget) {
                level = sustainTarget;
                stage = kStageSustain;
            }
            break;
        case kStageRelease:
            if (level > kEnvelopeFloor) {
                level *= releaseMultiplier;
                if (level <= kEnvelopeFloor) tailStep = releaseTailStep();
            } else {
                level -= tailStep;
            }
            if (level <= 0.0f) {
                level = 0.0f;
                stage = kStageIdle;
            }
            break;
        default:
            break;
        }
        return level;
    }
};

// Parameter laws from the normalised value p (0..1) to envelope fields.
float envelopeVelocityDepth(float p);
float envelopeAttackTime(float p);
float envelopeDecayTime(float p);
float envelopeSustainLevel(float p);
float envelopeReleaseMultiplier(float p, double sampleRate);
// The release's time constant in seconds, for display.
float envelopeReleaseTime(float p);
