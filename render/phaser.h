#pragma once
// Stereo phaser: two or four first-order allpass stages per channel whose
// break frequency sweeps in a triangle on a logarithmic scale, with feedback
// and an equal dry mix; an optional driven low-pass sits in front.
//
// The setters and configure run on other threads. They never touch what the
// audio thread reads: they write pending values under the lock, and the
// audio thread takes them over between two samples (applyPending).
#include <atomic>
#include <cstdint>

#include "engine/voice_filter.h"
#include "platform/os/lock.h"

constexpr int kPhaserTableSize = 2816;
constexpr int kPhaserTableStepsPerOctave = 256;
constexpr double kPhaserTableBaseHz = 20.0;
constexpr int kPhaserStageOffset = 233;  // stages 3 and 4 sit this far up the table
constexpr float kPhaserMaxFeedback = 0.9f;
constexpr float kPhaserBuildCenter = 0.462f;
constexpr float kPhaserInputOffset = 1e-18f;
constexpr float kPhaserPreFilterLimit = 4.0f;
constexpr float kPhaserMinRate = 8000.0f;
constexpr float kPhaserMaxRate = 384000.0f;

// 32.32 fixed point: integer part in the high word, fraction scaled by 2^32 - 1.
int64_t toFixed3232(double x);
inline int32_t fixedIntegerPart(int64_t v) { return static_cast<int32_t>(v >> 32); }

struct PhaserStage {
    int offset = 0;
    float x1L = 0.0f, y1L = 0.0f;
    float x1R = 0.0f, y1R = 0.0f;
};

struct PhaserSweep {
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 0;
    int64_t center = 0;
};

class Phaser {
public:
    // Audio-thread state.
    float tables[2][kPhaserTableSize] = {};
    int activeTable = 0;
    int64_t minimum = 0, maximum = 0, increment = 0, position = 0;
    int stageCount = 2;
    PhaserStage stages[4];
    float lastL = 0.0f, lastR = 0.0f;
    VoiceFilter phaserPreFilter[2];  // left, right

    // Written by the setters, read by the audio thread without the lock.
    std::atomic<float> feedback{0.0f};

    // Settings, owned by the setter side under the lock.
    float sampleRate = 44100.0f;
    float center = 0.5f;
    float width = 0.5f;
    float rate = 0.1f;
    float amount = 0.0f;

    Phaser();

    bool configure(float newRate, bool keepSettings);
    bool setStages(float v);
    bool setWidth(float v);
    bool setRate(float v);
    bool setFeedback(float v);
    bool setCenter();
    // Low-pass pre-filter coefficients for both channels, taken over like the sweep.
    bool setPreFilter(double hz, double filterRate, double q);

    // Takes over whatever the setters left pending. The audio thread calls it
    // between samples; others may call it while no block renders.
    void applyPending();
    bool hasPending() const { return pendingFlags.load(std::memory_order_acquire) != 0; }

    // Stage states and feedback memory back to 0. Audio-thread state: only
    // while no block renders.
    void clearStageStates();
    // The sweep back at its centre, rising, as a configuration leaves it.
    // Audio-thread state: only while no block renders.
    void restartSweep();

    // The phaser proper on both slots: feedback, allpass chains, dry mix, sweep.
    void process(float frame[2]) {
        float fb = feedback.load(std::memory_order_relaxed);
        float l = frame[0];
        float r = frame[1];
        float xL = l + fb * lastL + kPhaserInputOffset;
        float xR = r + fb * lastR + kPhaserInputOffset;
        const float* table = tables[activeTable];
        int p = fixedIntegerPart(position);
        for (int k = 0; k < stageCount; ++k) {
            PhaserStage& s = stages[k];
            float a = table[s.offset + p];
            float yL = a * (xL + s.y1L) - s.x1L;
            s.x1L = xL;
            s.y1L = yL;
            xL = yL;
            float yR = a * (xR + s.y1R) - s.x1R;
            s.x1R = xR;
            s.y1R = yR;
            xR = yR;
        }
        lastL = xL;
        lastR = xR;
        frame[0] = l + xL;
        frame[1] = r + xR;

        position += increment;
        if ((increment > 0 && position >= maximum) || (increment <= 0 && position <= minimum)) {
            position -= increment;
            increment = -increment;
        }
        if (hasPending()) applyPending();
    }

private:
    enum : uint32_t {
        kPendingSweep = 1,
        kPendingStages = 2,
        kPendingConfigure = 4,
        kPendingPreFilter = 8,
    };

    PhaserSweep derivedSweep() const;
    void publishSweep();
    void buildTable(float* table, float forRate) const;

    os::RecursiveLock lock;
    std::atomic<uint32_t> pendingFlags{0};
    PhaserSweep pendingSweep;
    int requestedStages = 2;
    VoiceFilter pendingPreFilter;
};
