// The voice stage of the render: every sounding voice's signals, run slot
// by slot in straight loops over the voice banks so that the compiler can
// take several slots per instruction. Each slot's arithmetic is exactly its
// record's tick; slots whose envelope is idle keep their state. The sums
// then run in slot order, as one voice after another would.
#include <bit>

#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render/section_mix.h"

namespace {

constexpr std::memory_order kLoad = std::memory_order_relaxed;

static_assert(kVoiceSlots % 4 == 0, "lanes come in groups of four");

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the
// nearest whole number.
constexpr double kRoundToWhole = 6755399441055744.0;

struct SectionSwitches {
    bool a;      // viola, brass or horn: signal A
    bool b;      // violin: signal B
    bool brass;  // brass or horn: the brass bus
};

SectionSwitches readSwitches(const EngineState& e) {
    const bool brass = sectionOn(e, kSwitchBrass) || sectionOn(e, kSwitchHorn);
    return {sectionOn(e, kSwitchViola) || brass, sectionOn(e, kSwitchViolin), brass};
}

// One sample's voice lanes: lane i is slot i. The signal loops run every
// lane alike; the few idle lanes among them have their state put back
// afterwards, which costs less than guarding every lane.
struct VoiceLanes {
    int32_t lanes = 0;  // up to the last sounding slot, in whole groups of four
    int32_t idleCount = 0;
    int32_t idle[kVoiceSlots];  // lanes below `lanes` whose slot does not sound
    alignas(16) uint8_t on[kVoiceSlots];
    alignas(16) uint32_t mask[kVoiceSlots];  // all ones where the slot sounds
    alignas(16) double phase[kVoiceSlots];
    alignas(16) float a[kVoiceSlots];
    alignas(16) float b[kVoiceSlots];
    alignas(16) float env[kVoiceSlots];
    // Wavetable scratch: read position, row and the two rows' values.
    alignas(16) float position[kVoiceSlots];
    alignas(16) int32_t row[kVoiceSlots];
    alignas(16) int32_t cell[kVoiceSlots];  // the column's first row + row
    alignas(16) float rowA[kVoiceSlots];
    alignas(16) float rowB[kVoiceSlots];
};

// Which slots sound and their phases, and their envelopes' ticks in slot
// order. An envelope does not touch the signals, so it may tick before
// them, and the signal loops then find these lanes settled in memory.
void gatherLanes(EngineState& e, VoiceLanes& v) {
    const int32_t count = e.voiceCount;
    int32_t last = count - 1;
    while (last >= 0 && e.voiceEnv[last].idle()) --last;
    v.lanes = (last + 4) / 4 * 4;
    for (int32_t i = 0; i < v.lanes; ++i) {
        // Slots above voiceCount in the last group do not play.
        const bool on = i <= last && !e.voiceEnv[i].idle();
        v.on[i] = on;
        v.mask[i] = on ? ~0u : 0u;
        v.phase[i] = on ? voicePhase(e, i) : 0.0;
        v.env[i] = on ? e.voiceEnv[i].tick() : 0.0f;
        if (!on) v.idle[v.idleCount++] = i;
    }
}

// Copies of one field of the idle lanes, put back after a signal loop.
template <typename T>
struct KeptLanes {
    T value[kVoiceSlots];
    KeptLanes(const VoiceLanes& v, const T* field) {
        for (int32_t k = 0; k < v.idleCount; ++k) value[k] = field[v.idle[k]];
    }
    void restore(const VoiceLanes& v, T* field) const {
        for (int32_t k = 0; k < v.idleCount; ++k) field[v.idle[k]] = value[k];
    }
};

void clearLanes(const VoiceLanes& v, float* __restrict signal) {
    for (int32_t i = 0; i < v.lanes; ++i) signal[i] = 0.0f;
}

void voiceFilterLanes(VoiceFilterBank& f, const VoiceLanes& v, float* __restrict signal) {
    const KeptLanes<float> y1(v, f.y1), y2(v, f.y2), x1(v, f.x1), x2(v, f.x2);
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float x = clampUnit(signal[i]);
        const float y = biquadStep(x, f.b0[i], f.b1[i], f.b2[i], f.a1[i], f.a2[i], f.y1[i], f.y2[i], f.x1[i], f.x2[i]);
        f.x2[i] = f.x1[i];
        f.x1[i] = x;
        f.y2[i] = f.y1[i];
        f.y1[i] = y;
        signal[i] = y;
    }
    y1.restore(v, f.y1);
    y2.restore(v, f.y2);
    x1.restore(v, f.x1);
    x2.restore(v, f.x2);
}

// The wavetable tick of every lane at phase · octave (1 for A, 2 for B) plus
// offset, each lane in the column of `table` its pitch chooses; the feedback
// modes read their shape's table (a column per note) without the high-pass.
void waveLanes(EngineState& e, WaveOscBank& osc, VoiceLanes& v, double octave, double offset, const float* table,
               bool highPass, float* __restrict out) {
    chooseWaveBands(e, osc, octave, !highPass, 0, v.lanes);
    if (osc.cycleLength != static_cast<uint32_t>(kCycleLength)) {
        // Not the engine's own cycle: the slot ticks one by one.
        for (int32_t i = 0; i < v.lanes; ++i) {
            const double phase = octave * v.phase[i] + offset;
            out[i] = !v.on[i] ? 0.0f : highPass ? osc[i].tick(phase) : osc[i].tickColumn(table, phase);
        }
        return;
    }
    constexpr double kLength = kCycleLength;
    const KeptLanes<double> storedPhase(v, osc.storedPhase);
    const KeptLanes<float> position(v, osc.position), output(v, osc.output), state(v, osc.highpassState);
    // The stored phase is kept within one cycle (see the last loop).
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float p = static_cast<float>(osc.storedPhase[i]);
        osc.position[i] = p;
        v.row[i] = waveRow(p, kCycleLength);
        v.cell[i] = osc.band[i] + v.row[i];
    }
    // The two rows of each lane's column (idle lanes read a row too, unused).
    for (int32_t i = 0; i < v.lanes; ++i) {
        v.rowA[i] = table[v.cell[i]];
        v.rowB[i] = table[v.cell[i] + 1];
    }
    // A coefficient is remade only for a new rate or note; it depends on
    // nothing else, so idle lanes may have theirs remade too.
    int32_t stale = 0;
    for (int32_t i = 0; i < v.lanes; ++i)
        stale |= (std::bit_cast<int32_t>(osc.sampleRate[i]) ^ std::bit_cast<int32_t>(osc.cachedRate[i])) |
                 (osc.column[i] ^ osc.cachedColumn[i]);
    if (stale && highPass) {
        for (int32_t i = 0; i < v.lanes; ++i) osc[i].highpassCoefficient();
    }
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float s = waveInterpolate(v.rowA[i], v.rowB[i], osc.position[i], v.row[i]);
        const float y =
            highPass ? waveHighPass(s, osc.cachedCoefficient[i], osc.cachedGain[i], osc.highpassState[i]) : s;
        osc.output[i] = y;
        // reduceRows of the next position: less the nearest whole number of
        // cycles (the rounding constant picks it), then one more cycle back
        // when that was one too many; every step is exact, so this is the
        // value the subtraction loop gives.
        const double phase = octave * v.phase[i] + offset;
        const double x = kLength * phase;
        const double cycles = (phase + kRoundToWhole) - kRoundToWhole;
        const double r = x - cycles * kLength;
        osc.storedPhase[i] = r + (r < 0.0 ? kLength : 0.0);
        out[i] = y;
    }
    storedPhase.restore(v, osc.storedPhase);
    position.restore(v, osc.position);
    output.restore(v, osc.output);
    state.restore(v, osc.highpassState);
}

// Signal A (viola, brass and horn) of every lane for the waveform mode.
void signalA(EngineState& e, VoiceLanes& v, int32_t mode) {
    switch (mode) {
    case 0:
        waveLanes(e, e.voiceOscA, v, 1.0, 0.0, e.sineBands, false, v.a);
        voiceFilterLanes(e.voiceFilters, v, v.a);
        break;
    case 1:
        waveLanes(e, e.voiceOscA, v, 1.0, 0.0, e.waveBands, true, v.a);
        break;
    case 2:
        waveLanes(e, e.voiceOscA, v, 1.0, 0.0, e.squaredBands, false, v.a);
        break;
    default:
        clearLanes(v, v.a);
        break;
    }
}

// Signal B (violin, an octave up) of every lane.
void signalB(EngineState& e, VoiceLanes& v, int32_t mode, double violinOffset) {
    switch (mode) {
    case 0:
        waveLanes(e, e.voiceOscB, v, 2.0, violinOffset, e.sineBands, false, v.b);
        break;
    case 1:
        waveLanes(e, e.voiceOscB, v, 2.0, violinOffset, e.waveBands, true, v.b);
        break;
    case 2:
        // Squared-feedback violins take no offset.
        waveLanes(e, e.voiceOscB, v, 2.0, 0.0, e.squaredBands, false, v.b);
        break;
    default:
        clearLanes(v, v.b);
        break;
    }
}

struct VoiceSums {
    float viola = 0.0f;
    float violin = 0.0f;
    float brass = 0.0f;
};

// Each lane's addend to a section sum: its signal, times its envelope unless
// paraphonic; 0 for an idle lane. Adding 0 leaves a sum as it is (a sum
// from 0 is never -0), so the sum over all lanes in slot order is the sum
// over the sounding voices in slot order.
template <bool kParaphonic>
void addends(const VoiceLanes& v, const float* __restrict signal, float* __restrict addend) {
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float scaled = kParaphonic ? signal[i] : signal[i] * v.env[i];
        addend[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(scaled) & v.mask[i]);
    }
}

float sumInSlotOrder(const VoiceLanes& v, bool paraphonic, const float* signal) {
    alignas(16) float addend[kVoiceSlots];
    if (paraphonic) addends<true>(v, signal, addend);
    else addends<false>(v, signal, addend);
    float sum = 0.0f;
    for (int32_t i = 0; i < v.lanes; ++i) sum += addend[i];
    return sum;
}

// The levels of all 44 envelopes, in four interleaved partial sums that run
// side by side.
float envelopeSum(const EngineState& e) {
    float part[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < kVoiceSlots; i += 4)
        for (int32_t j = 0; j < 4; ++j) part[j] += e.voiceEnv[i + j].level;
    return (part[0] + part[1]) + (part[2] + part[3]);
}

// Section buses into one value, then the voice normalisation.
float mixSections(SynthEngine& s, const VoiceSums& sums, bool any, bool paraphonic) {
    const EngineState& e = s.engine;
    const float envSum = paraphonic && any ? envelopeSum(e) : 0.0f;
    return mixSectionBuses(s.render, readSections(e), sums.viola, sums.violin, s.render.brassBus, paraphonic, envSum,
                           static_cast<float>(e.voiceCount));
}

}  // namespace

float mixVoices(SynthEngine& s, bool paraphonic) {
    EngineState& e = s.engine;
    const SectionSwitches on = readSwitches(e);
    VoiceLanes v;
    gatherLanes(e, v);
    const bool any = v.lanes > 0;
    VoiceSums sums;
    if (any) {
        s.render.voicesActive = 1;
        const int32_t mode = e.waveformMode.load(kLoad);
        // A signal whose sections are off stays 0 and its objects stand still.
        // The sum of A's is taken before B is computed, so that its chain of
        // additions overlaps that work. The brass bus adds the same terms in
        // the same order as the viola sum.
        if (on.a) {
            signalA(e, v, mode);
            sums.viola = sumInSlotOrder(v, paraphonic, v.a);
            if (on.brass) sums.brass = sums.viola;
        }
        if (on.b) {
            signalB(e, v, mode, e.violinPhaseOffset.load(kLoad));
            sums.violin = sumInSlotOrder(v, paraphonic, v.b);
        }
    }
    s.render.brassBus = sums.brass;
    return mixSections(s, sums, any, paraphonic);
}
