// The voice stage of the render: every sounding voice's signals, run slot
// by slot in straight loops over the voice banks so that the compiler can
// take several slots per instruction. Each slot's arithmetic is exactly its
// record's tick; slots whose envelope is idle keep their state. The sums
// then run in slot order, as one voice after another would.
#include <bit>

#include "engine/master_phase.h"
#include "render/render_stages.h"

namespace {

constexpr std::memory_order kLoad = std::memory_order_relaxed;
constexpr float kVoiceScale = 0.23f;
constexpr float kParaphonicScale = 2.5f;
constexpr float kParaphonicFloor = 1e-10f;
constexpr float kBrassBand = 0.684f;
constexpr float kHornBand = 0.432f;
constexpr float kBrassDirect = 0.15f;

static_assert(kVoiceSlots % 4 == 0, "lanes come in groups of four");

struct SectionSwitches {
    bool a;      // viola, brass or horn: signal A
    bool b;      // violin: signal B
    bool brass;  // brass or horn: the brass bus
};

SectionSwitches readSwitches(const EngineState& e) {
    const bool brass = sectionOn(e, kSwitchBrass) || sectionOn(e, kSwitchHorn);
    return {sectionOn(e, kSwitchViola) || brass, sectionOn(e, kSwitchViolin), brass};
}

// Exact selection by bit mask (all ones picks a): the compiler keeps these
// in vector registers where a branch or a select would stop it.
inline float pick(uint32_t mask, float a, float b) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}
inline double pick(uint64_t mask, double a, double b) {
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) | (std::bit_cast<uint64_t>(b) & ~mask));
}

// One sample's voice lanes: lane i is slot i.
struct VoiceLanes {
    int32_t lanes = 0;  // up to the last sounding slot, in whole groups of four
    bool any = false;
    alignas(16) uint32_t mask[kVoiceSlots];  // all ones where the slot sounds
    alignas(16) double phase[kVoiceSlots];
    alignas(16) float a[kVoiceSlots];
    alignas(16) float b[kVoiceSlots];
    alignas(16) float env[kVoiceSlots];
    // Wavetable scratch: read position, row and the two rows' values.
    alignas(16) float position[kVoiceSlots];
    alignas(16) int32_t row[kVoiceSlots];
    alignas(16) float rowA[kVoiceSlots];
    alignas(16) float rowB[kVoiceSlots];
};

// Which slots sound and their phases, and their envelopes' ticks in slot
// order. An envelope does not touch the signals, so it may tick before
// them, and the signal loops then find these lanes settled in memory.
void gatherLanes(EngineState& e, VoiceLanes& v) {
    const int32_t count = e.voiceCount;
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i)
        if (!e.voiceEnv[i].idle()) last = i;
    v.any = last >= 0;
    v.lanes = (last + 4) / 4 * 4;
    for (int32_t i = 0; i < v.lanes; ++i) {
        const bool on = i < count && !e.voiceEnv[i].idle();
        v.mask[i] = on ? ~0u : 0u;
        v.phase[i] = on ? voicePhase(e, i) : 0.0;
        v.env[i] = on ? e.voiceEnv[i].tick() : 0.0f;
    }
}

void clearLanes(const VoiceLanes& v, float* __restrict signal) {
    for (int32_t i = 0; i < v.lanes; ++i) signal[i] = 0.0f;
}

template <bool kSquared>
void operatorLanes(OperatorBank& op, const VoiceLanes& v, const float* __restrict phase, float* __restrict out) {
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float y = kSquared ? squaredFeedbackSine(phase[i], op.output[i]) : feedbackSine(phase[i], op.output[i]);
        op.output[i] = pick(v.mask[i], y, op.output[i]);
        out[i] = y;
    }
}

void voiceFilterLanes(VoiceFilterBank& f, const VoiceLanes& v, float* __restrict signal) {
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float x = clampUnit(signal[i]);
        const float y1 = f.y1[i], y2 = f.y2[i], x1 = f.x1[i], x2 = f.x2[i];
        const float y = biquadStep(x, f.b0[i], f.b1[i], f.b2[i], f.a1[i], f.a2[i], y1, y2, x1, x2);
        const uint32_t on = v.mask[i];
        f.x2[i] = pick(on, x1, x2);
        f.x1[i] = pick(on, x, x1);
        f.y2[i] = pick(on, y1, y2);
        f.y1[i] = pick(on, y, y1);
        signal[i] = y;
    }
}

// The wavetable tick of every lane at phase · octave (1 for A, 2 for B) plus offset.
void waveLanes(WaveOscBank& osc, VoiceLanes& v, double octave, double offset, float* __restrict out) {
    if (osc.cycleLength != static_cast<uint32_t>(kCycleLength)) {
        // Not the engine's own cycle: the slot ticks one by one.
        for (int32_t i = 0; i < v.lanes; ++i)
            out[i] = v.mask[i] ? osc[i].tick(octave * v.phase[i] + offset) : 0.0f;
        return;
    }
    constexpr double kLength = kCycleLength;
    constexpr double kGuess = 1.0 / kCycleLength;
    alignas(16) double reduced[kVoiceSlots];
    alignas(16) uint64_t wideMask[kVoiceSlots];
    // reduceRows: the guess is never off by more than one cycle, and below
    // one cycle it is 0, which leaves x as it is. Each correction adds 0 or
    // one cycle either way, as the subtraction loop would.
    for (int32_t i = 0; i < v.lanes; ++i) {
        const double x = osc.storedPhase[i];
        const double r = x - static_cast<double>(static_cast<int32_t>(x * kGuess)) * kLength;
        reduced[i] = r + (r < 0.0 ? kLength : 0.0);
    }
    for (int32_t i = 0; i < v.lanes; ++i) {
        const double r = reduced[i];
        reduced[i] = r + (r < kLength ? 0.0 : -kLength);
        wideMask[i] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v.mask[i])));
    }
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float position = static_cast<float>(reduced[i]);
        v.position[i] = position;
        v.row[i] = waveRow(position, kCycleLength);
        osc.position[i] = pick(v.mask[i], position, osc.position[i]);
        osc.storedPhase[i] = pick(wideMask[i], reduced[i], osc.storedPhase[i]);
    }
    // The two rows of each lane's column (idle lanes read a row too, unused).
    for (int32_t i = 0; i < v.lanes; ++i) {
        const float* column = osc.table + osc.column[i];
        v.rowA[i] = column[v.row[i] * kNoteColumns];
        v.rowB[i] = column[(v.row[i] + 1) * kNoteColumns];
    }
    // A coefficient is remade only for a new rate or note.
    uint32_t stale = 0;
    for (int32_t i = 0; i < v.lanes; ++i)
        stale |= v.mask[i] & ((osc.sampleRate[i] != osc.cachedRate[i]) | (osc.column[i] != osc.cachedColumn[i]) ? ~0u : 0u);
    if (stale) {
        for (int32_t i = 0; i < v.lanes; ++i)
            if (v.mask[i]) osc[i].highpassCoefficient();
    }
    for (int32_t i = 0; i < v.lanes; ++i) {
        float state = osc.highpassState[i];
        const float s = waveInterpolate(v.rowA[i], v.rowB[i], v.position[i], v.row[i]);
        const float y = waveHighPass(s, osc.cachedCoefficient[i], state);
        const double next = kLength * (octave * v.phase[i] + offset);
        osc.highpassState[i] = pick(v.mask[i], state, osc.highpassState[i]);
        osc.output[i] = pick(v.mask[i], y, osc.output[i]);
        osc.storedPhase[i] = pick(wideMask[i], next, osc.storedPhase[i]);
        out[i] = y;
    }
}

void phasesAsFloat(const VoiceLanes& v, double octave, double offset, float* __restrict out) {
    for (int32_t i = 0; i < v.lanes; ++i) out[i] = static_cast<float>(octave * v.phase[i] + offset);
}

// Signal A (viola, brass and horn) of every lane for the waveform mode.
void signalA(EngineState& e, VoiceLanes& v, int32_t mode) {
    alignas(16) float phase[kVoiceSlots];
    switch (mode) {
    case 0:
        phasesAsFloat(v, 1.0, 0.0, phase);
        operatorLanes<false>(e.voiceOpA, v, phase, v.a);
        voiceFilterLanes(e.voiceFilters, v, v.a);
        break;
    case 1:
        waveLanes(e.voiceOscA, v, 1.0, 0.0, v.a);
        break;
    case 2:
        phasesAsFloat(v, 1.0, 0.0, phase);
        operatorLanes<true>(e.voiceOpA, v, phase, v.a);
        break;
    default:
        clearLanes(v, v.a);
        break;
    }
}

// Signal B (violin, an octave up) of every lane.
void signalB(EngineState& e, VoiceLanes& v, int32_t mode, double violinOffset) {
    alignas(16) float phase[kVoiceSlots];
    switch (mode) {
    case 0:
        phasesAsFloat(v, 2.0, violinOffset, phase);
        operatorLanes<false>(e.voiceOpB, v, phase, v.b);
        break;
    case 1:
        waveLanes(e.voiceOscB, v, 2.0, violinOffset, v.b);
        break;
    case 2:
        phasesAsFloat(v, 2.0, 0.0, phase);
        operatorLanes<true>(e.voiceOpB, v, phase, v.b);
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

// The sums run in slot order, as one voice after another would add to them.
// Signal A's are taken before signal B is computed, so that their chain of
// additions overlaps that work.
void sumSignalA(const VoiceLanes& v, bool brassOn, bool paraphonic, VoiceSums& sums) {
    for (int32_t i = 0; i < v.lanes; ++i) {
        if (!v.mask[i]) continue;
        const float a = v.a[i];
        const float c = brassOn ? a : 0.0f;
        if (paraphonic) {
            sums.viola += a;
            sums.brass += c;
        } else {
            sums.viola += a * v.env[i];
            sums.brass += c * v.env[i];
        }
    }
}

void sumSignalB(const VoiceLanes& v, bool paraphonic, VoiceSums& sums) {
    for (int32_t i = 0; i < v.lanes; ++i) {
        if (!v.mask[i]) continue;
        sums.violin += paraphonic ? v.b[i] : v.b[i] * v.env[i];
    }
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
    EngineState& e = s.engine;
    RenderState& r = s.render;
    float left = 0.0f;
    if (sectionOn(e, kSwitchBrass)) {
        float band = r.brassFilter.processTwoPole(r.brassBus);
        left += (kBrassBand * band + kBrassDirect * r.brassBus) * e.sectionLevel[kLevelBrass].load(kLoad);
    }
    if (sectionOn(e, kSwitchHorn)) {
        float band = r.hornFilter.processTwoPole(r.brassBus);
        left += (kHornBand * band + kBrassDirect * r.brassBus) * e.sectionLevel[kLevelHorn].load(kLoad);
    }
    if (sectionOn(e, kSwitchViolin)) left += e.sectionLevel[kLevelViolin].load(kLoad) * sums.violin;
    if (sectionOn(e, kSwitchViola)) left += e.sectionLevel[kLevelViola].load(kLoad) * sums.viola;

    if (!paraphonic) return left * kVoiceScale;
    const float envSum = any ? envelopeSum(e) : 0.0f;
    const float scale = envSum * kParaphonicScale / static_cast<float>(e.voiceCount);
    if (scale < kParaphonicFloor) return 0.0f;
    return left * (scale < 1.0f ? scale : 1.0f);
}

}  // namespace

float mixVoices(SynthEngine& s, bool paraphonic) {
    EngineState& e = s.engine;
    const SectionSwitches on = readSwitches(e);
    VoiceLanes v;
    gatherLanes(e, v);
    VoiceSums sums;
    if (v.any) {
        s.render.voicesActive = 1;
        const int32_t mode = e.waveformMode.load(kLoad);
        // A signal whose sections are off stays 0 and its objects stand still.
        if (on.a) {
            signalA(e, v, mode);
            sumSignalA(v, on.brass, paraphonic, sums);
        }
        if (on.b) {
            signalB(e, v, mode, e.violinPhaseOffset.load(kLoad));
            sumSignalB(v, paraphonic, sums);
        }
    }
    s.render.brassBus = sums.brass;
    return mixSections(s, sums, v.any, paraphonic);
}
