#pragma once
// Stereo phaser: two or four first-order allpass stages per channel whose
// break frequency sweeps in a triangle on a logarithmic scale, with feedback
// and an equal dry mix; an optional driven low-pass sits in front.
//
// The sound at 44.1 kHz is the reference. Every delay element of the
// stages and of the feedback loop is one 44.1 kHz sample: above 1.5 times
// that rate it is that long at any rate (whole samples and an allpass
// interpolator), and the stages keep their 44.1 kHz coefficients, so that
// they answer in Hz as they do there up to 22.05 kHz. Nearer 44.1 kHz an
// element is one sample, the stages keep their breaks in Hz and the loop is
// stretched to the 44.1 kHz sample. The pre-filter follows its 44.1 kHz
// answer as well.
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
constexpr double kPhaserReferenceRate = 44100.0;
// A node's past values: one 44.1 kHz sample is under 9 samples at the highest rate.
constexpr int kPhaserPastSize = 16;
constexpr int kPhaserPastMask = kPhaserPastSize - 1;
// The chain's input and the four stages' outputs.
constexpr int kPhaserNodes = 5;

// 32.32 fixed point: integer part in the high word, fraction scaled by 2^32 - 1.
int64_t toFixed3232(double x);
inline int32_t fixedIntegerPart(int64_t v) { return static_cast<int32_t>(v >> 32); }

struct PhaserStage {
    int offset = 0;
};

// A delay element at the running rate. Whole samples and a first-order
// allpass interpolator, (eta + z^-1) / (1 + eta z^-1) after `whole` samples;
// with eta 0 and `whole` 0, simply the sample before. `loopFraction`
// stretches the loop's element towards the sample before that (linearly).
struct PhaserElement {
    int whole = 0;
    float eta = 0.0f;
    float loopFraction = 0.0f;

    bool interpolated() const { return whole > 0; }
};

// One channel's nodes: their past values, the newest at the phaser's
// `newest`, and each one element back as last read.
struct PhaserNodes {
    float past[kPhaserNodes][kPhaserPastSize] = {};
    float late[kPhaserNodes] = {};
};

// The cookbook low-pass at `hz`, Q `q`, as a biquad at `rate`: at 44.1 kHz
// and below the cookbook design at that rate; above, the 44.1 kHz design with
// its poles kept in Hz and its zeros placed to match its gain at DC and at
// 12 kHz, so that it falls towards 22.05 kHz as it does at 44.1 kHz.
BiquadCoefficients phaserPreFilterDesign(double hz, double rate, double q);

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
    PhaserNodes nodes[2];  // left, right
    int newest = 0;
    PhaserElement element;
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
        const float fb = feedback.load(std::memory_order_relaxed);
        const float* table = tables[activeTable];
        const int p = fixedIntegerPart(position);
        float a[4];
        for (int k = 0; k < stageCount; ++k) a[k] = table[stages[k].offset + p];
        const int next = (newest + 1) & kPhaserPastMask;
        for (int ch = 0; ch < 2; ++ch) {
            const float dry = frame[ch];
            const float wet = element.interpolated() ? chainLate(nodes[ch], a, dry, fb, next)
                                                     : chainSampled(nodes[ch], a, dry, fb, next);
            frame[ch] = dry + wet;
        }
        newest = next;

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

    // One channel's chain, its elements one sample each; its nodes' values
    // go to `next`. Returns the chain's output.
    float chainSampled(PhaserNodes& n, const float* a, float in, float fb, int next) const {
        const float loopNewer = n.past[stageCount][newest];
        float loop = loopNewer;
        if (element.loopFraction != 0.0f)
            loop += element.loopFraction * (n.past[stageCount][(newest - 1) & kPhaserPastMask] - loopNewer);
        float x = in + fb * loop + kPhaserInputOffset;
        n.past[0][next] = x;
        for (int k = 0; k < stageCount; ++k) {
            const float y = a[k] * (x + n.past[k + 1][newest]) - n.past[k][newest];
            n.past[k + 1][next] = y;
            x = y;
        }
        return x;
    }

    // The same with each element read through the interpolator.
    float chainLate(PhaserNodes& n, const float* a, float in, float fb, int next) const {
        const int newer = (newest + 1 - element.whole) & kPhaserPastMask;
        const int older = (newer - 1) & kPhaserPastMask;
        for (int k = 0; k <= stageCount; ++k)
            n.late[k] = element.eta * n.past[k][newer] + n.past[k][older] - element.eta * n.late[k];
        float x = in + fb * n.late[stageCount] + kPhaserInputOffset;
        n.past[0][next] = x;
        for (int k = 0; k < stageCount; ++k) {
            const float y = a[k] * (x + n.late[k + 1]) - n.late[k];
            n.past[k + 1][next] = y;
            x = y;
        }
        return x;
    }

    PhaserSweep derivedSweep() const;
    void publishSweep();
    void buildTable(float* table, float forRate) const;

    os::RecursiveLock lock;
    std::atomic<uint32_t> pendingFlags{0};
    PhaserSweep pendingSweep;
    PhaserElement pendingElement;
    int requestedStages = 2;
    VoiceFilter pendingPreFilter;
};
