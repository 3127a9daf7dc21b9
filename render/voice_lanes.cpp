// The voice lanes over a stretch. The read positions of every slot come
// first, for the whole stretch in one pass (they depend on the phases
// alone); then each group of four slots runs its samples one after another
// with its filters' state in registers. Every lane's arithmetic is its
// record's tick, step for step; the kernels are written once and compiled
// for two instruction sets by inlining them into two entry points.
#include "render/voice_lanes.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the
// nearest whole number.
constexpr double kRoundToWhole = 6755399441055744.0;
constexpr double kCycle = kCycleLength;

constexpr int32_t kModeSine = 0;
constexpr int32_t kModeWave = 1;
constexpr int32_t kModeSquared = 2;

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using UInt4 = uint32_t __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Double2 = double __attribute__((vector_size(16)));  // two pairs of floats

// The helpers below that pass four doubles by value are always inlined, so
// no call passes them: the baseline build's note on their ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V, typename T>
[[gnu::always_inline]] inline V load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
[[gnu::always_inline]] inline void store(T* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Float4 load4(const float* p) { return load<Float4>(p); }

// Four vectors of four turned: row k of the result holds element k of each.
struct Turned4 {
    Float4 row[4];
};

[[gnu::always_inline]] inline Turned4 turn4(Float4 a, Float4 b, Float4 c, Float4 d) {
    const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return {{__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
             __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)}};
}

// The stored phase a tick leaves at multiple · phase + offset, reduced as
// the bank's ticks reduce it: less the nearest whole number of cycles, then
// one cycle back when that was one too many; every step is exact.
// kWide: four doubles to an instruction (AVX). Without it a conditional on
// four doubles would become four scalar comparisons; in halves of two it
// keeps SSE2's.
template <bool kWide>
[[gnu::always_inline]] inline Double4 storedPhaseAt(Double4 phase, double multiple, double offset) {
    const Double4 next = multiple * phase + offset;
    const Double4 x = kCycle * next;
    const Double4 cycles = (next + kRoundToWhole) - kRoundToWhole;
    const Double4 r = x - cycles * kCycle;
    if constexpr (kWide) return r + (r < 0.0 ? kCycle : 0.0);
    const Double2 low = __builtin_shufflevector(r, r, 0, 1);
    const Double2 high = __builtin_shufflevector(r, r, 2, 3);
    return __builtin_shufflevector(low + (low < 0.0 ? kCycle : 0.0), high + (high < 0.0 ? kCycle : 0.0), 0, 1, 2,
                                   3);
}

// Signal A is the slot's phase, signal B twice it plus the violins' offset
// (none in the squared-feedback mode).
struct Multiples {
    double multiple;
    double offset;
};
constexpr Multiples kSignalA = {1.0, 0.0};
[[gnu::always_inline]] inline Multiples signalB(const LaneJob& job) {
    return {2.0, job.mode == kModeSquared ? 0.0 : job.violinOffset};
}

// Four slots' positions over four samples at a time: each slot's master
// phases are contiguous in time, so they are computed along time and
// turned into rows of four slots, so that every store writes four lanes.
[[gnu::always_inline]] inline void storeTurned(const Float4* slot, float* rows) {
    const Turned4 turned = turn4(slot[0], slot[1], slot[2], slot[3]);
    for (int32_t n = 0; n < 4; ++n) store(rows + n * kLaneRow, turned.row[n]);
}

template <bool kWide, bool kA, bool kB>
[[gnu::always_inline]] inline void groupPositions(const LaneJob& job, int32_t i, int32_t samples) {
    const EngineState& e = *job.engine;
    const Multiples b = signalB(job);
    const double* master[4];
    Double4 octave[4];
    for (int32_t j = 0; j < 4; ++j) {
        master[j] = job.masterByClass + e.voiceSemitone[i + j] * kStretchLength;
        const double f = e.voiceOctaveFactor[i + j];
        octave[j] = Double4{f, f, f, f};
    }
    float* rowsA = job.positionA + i;
    float* rowsB = job.positionB + i;
    for (int32_t k = 0; k < samples; k += 4) {
        Float4 slotA[4], slotB[4];
        for (int32_t j = 0; j < 4; ++j) {
            const Double4 phase = load<Double4>(master[j] + k) * octave[j];
            if constexpr (kA)
                slotA[j] = __builtin_convertvector(storedPhaseAt<kWide>(phase, kSignalA.multiple, kSignalA.offset),
                                                   Float4);
            if constexpr (kB)
                slotB[j] = __builtin_convertvector(storedPhaseAt<kWide>(phase, b.multiple, b.offset), Float4);
        }
        if constexpr (kA) storeTurned(slotA, rowsA + k * kLaneRow);
        if constexpr (kB) storeTurned(slotB, rowsB + k * kLaneRow);
    }
}

template <bool kWide, bool kA, bool kB>
[[gnu::always_inline]] inline void positionsOf(const LaneJob& job, int32_t samples) {
    for (int32_t r = 0; r < job.runCount; ++r)
        for (int32_t i = job.runs[r].begin; i < job.runs[r].end; i += 4)
            groupPositions<kWide, kA, kB>(job, i, samples);
}

template <bool kWide>
[[gnu::always_inline]] inline void lanePositions(const LaneJob& job, int32_t samples) {
    if (job.signalA && job.signalB) positionsOf<kWide, true, true>(job, samples);
    else if (job.signalA) positionsOf<kWide, true, false>(job, samples);
    else if (job.signalB) positionsOf<kWide, false, true>(job, samples);
}

// The stored phases of four slots after the tick of sample k.
[[gnu::always_inline]] inline Double4 groupStoredPhase(const LaneJob& job, int32_t i, int32_t k, Multiples m) {
    const EngineState& e = *job.engine;
    Double4 master;
    for (int32_t j = 0; j < 4; ++j) master[j] = job.masterByClass[e.voiceSemitone[i + j] * kStretchLength + k];
    return storedPhaseAt<false>(master * load<Double4>(e.voiceOctaveFactor + i), m.multiple, m.offset);
}

// A row and the next of a column, side by side in the table: one load.
[[gnu::always_inline]] inline double rowPair(const float* cell) { return load<double>(cell); }

// The rows of four lanes' columns at their positions, interpolated
// (waveRow and waveInterpolate, lane by lane).
[[gnu::always_inline]] inline Float4 readColumns(const float* __restrict table, Int4 band, Float4 position) {
    Int4 row = __builtin_convertvector(position, Int4);
    row = row >= kCycleLength ? kCycleLength - 1 : row;
    row = row < 0 ? 0 : row;
    // Never negative: as unsigned the cells index without widening.
    const UInt4 cell = std::bit_cast<UInt4>(band + row);
    const Double2 pairs01 = {rowPair(table + cell[0]), rowPair(table + cell[1])};
    const Double2 pairs23 = {rowPair(table + cell[2]), rowPair(table + cell[3])};
    const Float4 rows01 = std::bit_cast<Float4>(pairs01);
    const Float4 rows23 = std::bit_cast<Float4>(pairs23);
    const Float4 a = __builtin_shufflevector(rows01, rows23, 0, 2, 4, 6);
    const Float4 b = __builtin_shufflevector(rows01, rows23, 1, 3, 5, 7);
    return a + (b - a) * (position - __builtin_convertvector(row, Float4));
}

// clampUnit and biquadStep, lane by lane. The clamp is the processor's
// maximum and minimum, which take the first operand where the comparison
// holds and else the second: that keeps a NaN as clampUnit does.
[[gnu::always_inline]] inline Float4 clampUnit4(Float4 x) {
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
#if defined(__SSE__)
    return _mm_min_ps(one, _mm_max_ps(-one, x));
#else
    const Float4 inner = -one > x ? -one : x;
    return one < inner ? one : inner;
#endif
}

struct Biquad4 {
    Float4 b0, b1, b2, a1, a2;
    Float4 y1, y2, x1, x2;

    Biquad4(const VoiceFilterBank& f, int32_t i)
        : b0(load4(f.b0 + i)), b1(load4(f.b1 + i)), b2(load4(f.b2 + i)), a1(load4(f.a1 + i)), a2(load4(f.a2 + i)),
          y1(load4(f.y1 + i)), y2(load4(f.y2 + i)), x1(load4(f.x1 + i)), x2(load4(f.x2 + i)) {}
    Float4 tick(Float4 in) {
        const Float4 x = clampUnit4(in);
        const Float4 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void keep(VoiceFilterBank& f, int32_t i) const {
        store(f.y1 + i, y1);
        store(f.y2 + i, y2);
        store(f.x1 + i, x1);
        store(f.x2 + i, x2);
    }
};

// What follows the table's read: nothing (the feedback modes), the
// wavetable's high-pass, or the voice filter (signal A of the sine mode).
enum class Filter { none, highPass, voice };

// One signal of four lanes [i, i + 4) over the job's samples: the wavetable
// tick, each lane reading its band-limited column of the table (band: the
// column's first row), then kFilter. The filters' state stays in registers
// from sample to sample and is stored once, after the last.
template <bool kParaphonic, Filter kFilter>
[[gnu::always_inline]] inline void groupSignal(const LaneJob& job, WaveOscBank& osc, const float* __restrict table,
                                               const float* positions, Multiples m, float* addends, int32_t i) {
    VoiceFilterBank& f = job.engine->voiceFilters;
    const Int4 band = load<Int4>(osc.band + i);
    const Float4 coefficient = load4(osc.cachedCoefficient + i);
    const Float4 gain = load4(osc.cachedGain + i);
    Float4 state = load4(osc.highpassState + i);
    Biquad4 voice(f, i);
    // The first sample reads the position its bank stored.
    Float4 position = __builtin_convertvector(load<Double4>(osc.storedPhase + i), Float4);
    Float4 read = position;
    Float4 output = load4(osc.output + i);
    // The job's fields in locals: the stores below could otherwise be
    // taken to change them.
    const Int4 mask = load<Int4>(job.mask + i);
    const float* level = job.levels + job.from * job.levelStride + i;
    const int32_t levelStride = job.levelStride;
    const float* next = positions + job.from * kLaneRow + i;
    float* out = addends + job.from * kLaneRow + i;
    // Two samples a turn: the filters' state then trades places without copies.
#pragma GCC unroll 2
    for (int32_t n = job.to - job.from; n > 0; --n) {
        read = position;
        const Float4 s = readColumns(table, band, read);
        output = s;
        Float4 y = s;
        if constexpr (kFilter == Filter::highPass) output = y = waveHighPass(s, coefficient, gain, state);
        if constexpr (kFilter == Filter::voice) y = voice.tick(s);
        const Float4 scaled = kParaphonic ? y : y * load4(level);
        store(out, std::bit_cast<Int4>(scaled) & mask);
        position = load4(next);
        level += levelStride;
        next += kLaneRow;
        out += kLaneRow;
    }
    store(osc.position + i, read);
    store(osc.output + i, output);
    store(osc.storedPhase + i, groupStoredPhase(job, i, job.to - 1, m));
    if constexpr (kFilter == Filter::highPass) store(osc.highpassState + i, state);
    if constexpr (kFilter == Filter::voice) voice.keep(f, i);
}

template <int32_t kMode, bool kA, bool kB, bool kParaphonic>
[[gnu::always_inline]] inline void signalStretch(const LaneJob& job) {
    EngineState& e = *job.engine;
    constexpr Filter kFilterA =
        kMode == kModeSine ? Filter::voice : kMode == kModeWave ? Filter::highPass : Filter::none;
    constexpr Filter kFilterB = kMode == kModeWave ? Filter::highPass : Filter::none;
    const float* table = kMode == kModeSine ? e.sineBands : kMode == kModeWave ? e.waveBands : e.squaredBands;
    for (int32_t r = 0; r < job.runCount; ++r) {
        for (int32_t i = job.runs[r].begin; i < job.runs[r].end; i += 4) {
            if constexpr (kA)
                groupSignal<kParaphonic, kFilterA>(job, e.voiceOscA, table, job.positionA, kSignalA, job.addendA, i);
            if constexpr (kB)
                groupSignal<kParaphonic, kFilterB>(job, e.voiceOscB, table, job.positionB, signalB(job), job.addendB,
                                                   i);
        }
    }
}

template <int32_t kMode, bool kParaphonic>
[[gnu::always_inline]] inline void signalsOfMode(const LaneJob& job) {
    if (job.signalA && job.signalB) signalStretch<kMode, true, true, kParaphonic>(job);
    else if (job.signalA) signalStretch<kMode, true, false, kParaphonic>(job);
    else if (job.signalB) signalStretch<kMode, false, true, kParaphonic>(job);
}

template <bool kParaphonic>
[[gnu::always_inline]] inline void signalsParaphonic(const LaneJob& job) {
    switch (job.mode) {
    case kModeSine: signalsOfMode<kModeSine, kParaphonic>(job); break;
    case kModeWave: signalsOfMode<kModeWave, kParaphonic>(job); break;
    case kModeSquared: signalsOfMode<kModeSquared, kParaphonic>(job); break;
    default: break;  // no waveform: the signals stay 0
    }
}

[[gnu::always_inline]] inline void signals(const LaneJob& job) {
    if (job.paraphonic) signalsParaphonic<true>(job);
    else signalsParaphonic<false>(job);
}

// Four samples of four slots turned so that each vector holds one slot's
// four samples; the sums then add slot after slot, four samples at once.
[[gnu::always_inline]] inline void slotOrderSums(const float* addends, const LaneRun* runs, int32_t runCount,
                                                 int32_t samples, float* sum) {
    for (int32_t k = 0; k < samples; k += 4) {
        Float4 s = {0.0f, 0.0f, 0.0f, 0.0f};
        const float* rows = addends + k * kLaneRow;
        for (int32_t r = 0; r < runCount; ++r) {
            for (int32_t i = runs[r].begin; i < runs[r].end; i += 4) {
                const Turned4 slots = turn4(load4(rows + i), load4(rows + kLaneRow + i),
                                            load4(rows + 2 * kLaneRow + i), load4(rows + 3 * kLaneRow + i));
                for (int32_t j = 0; j < 4; ++j) s += slots.row[j];
            }
        }
        std::memcpy(sum + k, &s, sizeof s);
    }
}

[[gnu::always_inline]] inline void levelSums(const float* levels, int32_t samples, float* sum) {
    for (int32_t k = 0; k < samples; ++k) {
        Float4 part = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < kVoiceSlots; i += 4) part += load4(levels + k * kLaneRow + i);
        sum[k] = (part[0] + part[1]) + (part[2] + part[3]);
    }
}

void positionsBaseline(const LaneJob& job, int32_t samples) { lanePositions<false>(job, samples); }
void signalsBaseline(const LaneJob& job) { signals(job); }
void sumsBaseline(const float* a, const LaneRun* runs, int32_t count, int32_t samples, float* sum) {
    slotOrderSums(a, runs, count, samples, sum);
}
void levelSumsBaseline(const float* levels, int32_t samples, float* sum) { levelSums(levels, samples, sum); }

constexpr VoiceLaneKernels kBaseline = {positionsBaseline, signalsBaseline, sumsBaseline, levelSumsBaseline};

#if AURIVELLE_AVX2_LANES
// The entry points align their own stack: Windows hands them 16-byte (64-bit)
// or 4-byte (32-bit) stacks, and their spills of 32-byte vectors need more.
[[gnu::target("avx2"), gnu::force_align_arg_pointer]] void positionsAvx2(const LaneJob& job, int32_t samples) {
    lanePositions<true>(job, samples);
}
[[gnu::target("avx2"), gnu::force_align_arg_pointer]] void signalsAvx2(const LaneJob& job) { signals(job); }
[[gnu::target("avx2"), gnu::force_align_arg_pointer]] void sumsAvx2(const float* a, const LaneRun* runs,
                                                                    int32_t count, int32_t samples, float* sum) {
    slotOrderSums(a, runs, count, samples, sum);
}
[[gnu::target("avx2"), gnu::force_align_arg_pointer]] void levelSumsAvx2(const float* levels, int32_t samples,
                                                                         float* sum) {
    levelSums(levels, samples, sum);
}
constexpr VoiceLaneKernels kAvx2 = {positionsAvx2, signalsAvx2, sumsAvx2, levelSumsAvx2};

bool processorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// Asked once, when the library loads.
const bool kAvx2Usable =
#if AURIVELLE_AVX2_LANES
    processorHasAvx2();
#else
    false;
#endif

}  // namespace

bool avx2LanesAvailable() { return kAvx2Usable; }

LaneIsa preferredLanes() {
    const char* asked = std::getenv("AURIVELLE_LANES");
    if (asked != nullptr && std::strcmp(asked, "baseline") == 0) return LaneIsa::baseline;
    return kAvx2Usable ? LaneIsa::avx2 : LaneIsa::baseline;
}

const VoiceLaneKernels& voiceLanes(LaneIsa isa) {
#if AURIVELLE_AVX2_LANES
    if (isa == LaneIsa::avx2 && kAvx2Usable) return kAvx2;
#endif
    return kBaseline;
}
