#pragma once
// The voice stage's inner loops over a stretch of samples: every sounding
// slot's signals into per-slot rows, and the rows summed sample by sample in
// slot order. Built twice, for baseline x86 and for AVX2; each engine
// instance holds which one it runs.
#include <cstdint>

#include "engine/engine_state.h"

constexpr int32_t kStretchLength = 64;        // samples the voices run ahead at most (about 60 KB of rows on the stack)
constexpr int32_t kLaneRow = kVoiceSlots;     // one row of per-slot values per sample
constexpr int32_t kLaneGroup = 4;             // slots are taken in groups of four

static_assert(kStretchLength % 4 == 0 && kLaneRow % kLaneGroup == 0, "rows come in groups of four");

// Slots [begin, end), whole groups, that the loops visit.
struct LaneRun {
    int32_t begin;
    int32_t end;
};

// One part of a stretch in which the set of sounding slots stays the same.
struct LaneJob {
    EngineState* engine;
    int32_t from, to;      // samples of the stretch
    const LaneRun* runs;
    int32_t runCount;
    const uint32_t* mask;  // per slot: all ones where it sounds
    const float* levels;   // envelope level per sample and slot
    int32_t levelStride;   // kLaneRow, or 0 when every level holds for the stretch
    float* addendA;        // per sample and slot, 0 where the slot does not sound
    float* addendB;
    // Per sample and slot: the read position that sample's tick leaves for
    // the next one (the oscillators' output lags their phase by a sample).
    float* positionA;
    float* positionB;
    const double* masterByClass;  // [class][sample]: the master phases of the stretch
    int32_t mode;
    double violinOffset;
    bool signalA, signalB, paraphonic;
};

struct VoiceLaneKernels {
    // Each run slot's read positions (positionA, positionB) over `samples`
    // rounded up to whole groups of four, from the master phase of its pitch
    // class times its octave factor (masterByClass holds that many samples).
    void (*lanePositions)(const LaneJob& job, int32_t samples);
    // The signals of the job's samples, from the positions above.
    void (*signals)(const LaneJob& job);
    // sum[k] = the addends of sample k added in slot order over the runs.
    void (*slotOrderSums)(const float* addends, const LaneRun* runs, int32_t runCount, int32_t samples,
                          float* sum);
    // The levels of all slots in four interleaved partial sums, per sample.
    void (*levelSums)(const float* levels, int32_t samples, float* sum);
};

enum class LaneIsa { baseline, avx2 };

// Built in and supported by this processor (asked once, when the library loads).
bool avx2LanesAvailable();
// The lanes a new engine takes: AVX2 where available, unless the environment
// has AURIVELLE_LANES=baseline. Reads the environment: never on the audio thread.
LaneIsa preferredLanes();
// The kernels of one instruction set; the baseline ones where the AVX2 lanes
// are not available.
const VoiceLaneKernels& voiceLanes(LaneIsa isa);
