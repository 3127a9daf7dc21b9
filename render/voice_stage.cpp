// Which slots sound, and when, is known before any signal runs: envelopes
// do not depend on the signals, so they tick first for the whole stretch,
// and a slot whose envelope goes idle splits the stretch there. Each part
// then runs the lanes of the groups of four that hold a sounding slot; the
// silent lanes among them get their state put back afterwards.
#include "render/voice_stage.h"

#include <atomic>

#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render/section_mix.h"

namespace {

constexpr std::memory_order kLoad = std::memory_order_relaxed;
constexpr int32_t kModeWave = 1;
constexpr int32_t kModeSquared = 2;
constexpr int32_t kModeCount = 3;  // any other mode has no signals: the kernels write nothing

struct StretchRows {
    alignas(32) float levels[kStretchLength * kLaneRow];
    alignas(32) float addendA[kStretchLength * kLaneRow];
    alignas(32) float addendB[kStretchLength * kLaneRow];
    alignas(32) float positionA[kStretchLength * kLaneRow];
    alignas(32) float positionB[kStretchLength * kLaneRow];
    alignas(32) double masterByClass[kPitchClasses * kStretchLength];
};

// The sounding slots of a stretch and the sample each stops at (the one
// after its envelope's tick to idle).
struct SoundingSlots {
    int32_t count = 0;
    int32_t slot[kVoiceSlots];
    int32_t end[kVoiceSlots];
};

struct LaneSet {
    int32_t runCount = 0;
    LaneRun runs[kVoiceSlots / kLaneGroup];
    alignas(16) uint32_t mask[kVoiceSlots] = {};
    int32_t quietCount = 0;
    int32_t quiet[kVoiceSlots];  // lanes in the runs whose slot does not sound
};

// Runs of whole groups holding a slot that sounds through sample `until`.
void buildLanes(const SoundingSlots& sounding, int32_t until, LaneSet& lanes) {
    bool groupOn[kVoiceSlots / kLaneGroup] = {};
    for (int32_t n = 0; n < sounding.count; ++n) {
        if (sounding.end[n] < until) continue;
        lanes.mask[sounding.slot[n]] = ~0u;
        groupOn[sounding.slot[n] / kLaneGroup] = true;
    }
    for (int32_t g = 0; g < kVoiceSlots / kLaneGroup; ++g) {
        if (!groupOn[g]) continue;
        const int32_t begin = g * kLaneGroup;
        if (lanes.runCount > 0 && lanes.runs[lanes.runCount - 1].end == begin)
            lanes.runs[lanes.runCount - 1].end = begin + kLaneGroup;
        else lanes.runs[lanes.runCount++] = {begin, begin + kLaneGroup};
        for (int32_t i = begin; i < begin + kLaneGroup; ++i)
            if (!lanes.mask[i]) lanes.quiet[lanes.quietCount++] = i;
    }
}

// The state of the quiet lanes, put back after the kernels ran over them.
struct QuietState {
    float y1[kVoiceSlots], y2[kVoiceSlots], x1[kVoiceSlots], x2[kVoiceSlots];
    double storedA[kVoiceSlots], storedB[kVoiceSlots];
    float positionA[kVoiceSlots], positionB[kVoiceSlots];
    float outputA[kVoiceSlots], outputB[kVoiceSlots];
    float stateA[kVoiceSlots], stateB[kVoiceSlots];

    void keep(EngineState& e, const LaneSet& l) {
        for (int32_t n = 0; n < l.quietCount; ++n) {
            const int32_t i = l.quiet[n];
            y1[n] = e.voiceFilters.y1[i];
            y2[n] = e.voiceFilters.y2[i];
            x1[n] = e.voiceFilters.x1[i];
            x2[n] = e.voiceFilters.x2[i];
            storedA[n] = e.voiceOscA.storedPhase[i];
            storedB[n] = e.voiceOscB.storedPhase[i];
            positionA[n] = e.voiceOscA.position[i];
            positionB[n] = e.voiceOscB.position[i];
            outputA[n] = e.voiceOscA.output[i];
            outputB[n] = e.voiceOscB.output[i];
            stateA[n] = e.voiceOscA.highpassState[i];
            stateB[n] = e.voiceOscB.highpassState[i];
        }
    }
    void restore(EngineState& e, const LaneSet& l) const {
        for (int32_t n = 0; n < l.quietCount; ++n) {
            const int32_t i = l.quiet[n];
            e.voiceFilters.y1[i] = y1[n];
            e.voiceFilters.y2[i] = y2[n];
            e.voiceFilters.x1[i] = x1[n];
            e.voiceFilters.x2[i] = x2[n];
            e.voiceOscA.storedPhase[i] = storedA[n];
            e.voiceOscB.storedPhase[i] = storedB[n];
            e.voiceOscA.position[i] = positionA[n];
            e.voiceOscB.position[i] = positionB[n];
            e.voiceOscA.output[i] = outputA[n];
            e.voiceOscB.output[i] = outputB[n];
            e.voiceOscA.highpassState[i] = stateA[n];
            e.voiceOscB.highpassState[i] = stateB[n];
        }
    }
};

// The master phases' steps for the whole stretch: the pitch factor and the
// rate hold in it, so each step is the product advanceMasterPhases forms
// every sample, formed once.
void advancePhases(EngineState& e, int32_t length, VoiceStretch& out, StretchRows& rows) {
    const double step = e.pitchFactor.load(kLoad) / e.engineSampleRate;
    double increment[kPitchClasses];
    double phase[kPitchClasses];
    for (int32_t c = 0; c < kPitchClasses; ++c) {
        increment[c] = step * pitchClassHz(e, c);
        phase[c] = e.masterPhase[c];
    }
    for (int32_t k = 0; k < length; ++k) {
        for (int32_t c = 0; c < kPitchClasses; ++c) {
            const double p = phase[c] + increment[c];
            phase[c] = p >= 1.0 ? p - 1.0 : p;
            out.phases[k][c] = phase[c];
            rows.masterByClass[c * kStretchLength + k] = phase[c];
        }
    }
    for (int32_t c = 0; c < kPitchClasses; ++c) {
        e.masterPhase[c] = phase[c];
        // Up to a whole group of four samples, for the positions that take four at a time.
        for (int32_t k = length; k < (length + 3) / 4 * 4; ++k) rows.masterByClass[c * kStretchLength + k] = phase[c];
    }
}

// A sustained envelope's tick leaves it as it is.
bool allSustained(const EngineState& e) {
    for (int32_t i = 0; i < e.voiceCount; ++i)
        if (!e.voiceEnv[i].idle() && e.voiceEnv[i].stage != kStageSustain) return false;
    return true;
}

// Every slot's level in every row (one row when no sounding envelope moves:
// returns the row stride), then the sounding slots' ticks over them.
int32_t tickEnvelopes(EngineState& e, int32_t length, SoundingSlots& sounding, StretchRows& rows) {
    const bool still = allSustained(e);
    const int32_t rowCount = still ? 1 : length;
    for (int32_t k = 0; k < rowCount; ++k)
        for (int32_t i = 0; i < kVoiceSlots; ++i) rows.levels[k * kLaneRow + i] = e.voiceEnv[i].level;
    for (int32_t i = 0; i < e.voiceCount; ++i) {
        Envelope& env = e.voiceEnv[i];
        if (env.idle()) continue;
        int32_t k = still ? length : 0;
        for (; k < length && !env.idle(); ++k) rows.levels[k * kLaneRow + i] = env.tick();
        for (int32_t rest = k; rest < rowCount; ++rest) rows.levels[rest * kLaneRow + i] = env.level;
        sounding.slot[sounding.count] = i;
        sounding.end[sounding.count++] = k;
    }
    return still ? 0 : kLaneRow;
}

// Zeroes rows [from, to) of the addends in the groups of `all` that `part`
// does not visit (all of them when part is null): the sums read every group
// of `all`, and the kernels write only the groups they visit.
void clearUnvisited(const LaneSet& all, const LaneSet* part, int32_t from, int32_t to, const LaneJob& job) {
    bool visited[kVoiceSlots / kLaneGroup] = {};
    for (int32_t r = 0; part != nullptr && r < part->runCount; ++r)
        for (int32_t i = part->runs[r].begin; i < part->runs[r].end; i += kLaneGroup) visited[i / kLaneGroup] = true;
    for (int32_t r = 0; r < all.runCount; ++r) {
        for (int32_t i = all.runs[r].begin; i < all.runs[r].end; i += kLaneGroup) {
            if (visited[i / kLaneGroup]) continue;
            for (int32_t k = from; k < to; ++k) {
                for (int32_t j = i; j < i + kLaneGroup; ++j) {
                    if (job.signalA) job.addendA[k * kLaneRow + j] = 0.0f;
                    if (job.signalB) job.addendB[k * kLaneRow + j] = 0.0f;
                }
            }
        }
    }
}

// A coefficient depends only on the rate and the note column, and a band
// column on the rate and the pitch, which change only at events; remaking
// them for a quiet lane gives the values it will use.
void refreshWaveLanes(EngineState& e, const LaneSet& lanes, bool highPass) {
    for (int32_t r = 0; r < lanes.runCount; ++r) {
        chooseWaveBands(e, e.voiceOscA, 1.0, !highPass, lanes.runs[r].begin, lanes.runs[r].end);
        chooseWaveBands(e, e.voiceOscB, 2.0, !highPass, lanes.runs[r].begin, lanes.runs[r].end);
        for (int32_t i = lanes.runs[r].begin; highPass && i < lanes.runs[r].end; ++i) {
            e.voiceOscA[i].highpassCoefficient();
            e.voiceOscB[i].highpassCoefficient();
        }
    }
}

bool readsEngineCycle(const EngineState& e, const WaveOscBank& b) {
    return b.cycleLength == static_cast<uint32_t>(kCycleLength) && b.table == e.waveBands;
}

// An oscillator bank that reads some other table: the sample-by-sample stage.
void runSampleBySample(SynthEngine& s, bool paraphonic, VoiceStretch& out) {
    for (int32_t k = 0; k < out.length; ++k) {
        advanceMasterPhases(s.engine);
        for (int32_t c = 0; c < kPitchClasses; ++c) out.phases[k][c] = s.engine.masterPhase[c];
        s.render.voicesActive = 0;
        out.mix[k] = mixVoices(s, paraphonic);
        out.active[k] = s.render.voicesActive;
    }
    out.mixed = true;
}

// The signals of every part of the stretch between the samples at which a
// slot stops, the quiet lanes of each part's runs put back after it.
void runSignals(EngineState& e, const VoiceLaneKernels& kernels, const SoundingSlots& sounding, const LaneSet& all,
                int32_t length, LaneJob& job) {
    for (int32_t from = 0; from < length;) {
        int32_t to = length;
        for (int32_t n = 0; n < sounding.count; ++n)
            if (sounding.end[n] > from && sounding.end[n] < to) to = sounding.end[n];
        LaneSet lanes;
        buildLanes(sounding, to, lanes);
        if (lanes.runCount == 0) {
            clearUnvisited(all, nullptr, from, length, job);
            return;
        }
        clearUnvisited(all, &lanes, from, to, job);
        QuietState quiet;
        quiet.keep(e, lanes);
        job.from = from;
        job.to = to;
        job.runs = lanes.runs;
        job.runCount = lanes.runCount;
        job.mask = lanes.mask;
        kernels.signals(job);
        quiet.restore(e, lanes);
        from = to;
    }
}

void markActive(const SoundingSlots& sounding, VoiceStretch& out) {
    for (int32_t k = 0; k < out.length; ++k) out.active[k] = 0;
    for (int32_t n = 0; n < sounding.count; ++n)
        for (int32_t k = 0; k < sounding.end[n]; ++k) out.active[k] = 1;
}

}  // namespace

void runVoiceStretch(SynthEngine& s, bool paraphonic, int32_t length, VoiceStretch& out) {
    EngineState& e = s.engine;
    out.length = length;
    const int32_t mode = e.waveformMode.load(kLoad);
    if (mode == kModeWave && !(readsEngineCycle(e, e.voiceOscA) && readsEngineCycle(e, e.voiceOscB))) {
        runSampleBySample(s, paraphonic, out);
        return;
    }
    StretchRows rows;
    SoundingSlots sounding;
    advancePhases(e, length, out, rows);
    const int32_t levelStride = tickEnvelopes(e, length, sounding, rows);
    markActive(sounding, out);

    const SectionMix on = readSections(e);
    const bool signalA = on.viola || on.brass || on.horn;
    const int32_t rowsUsed = (length + 3) / 4 * 4;  // the sums take four samples at a time
    LaneSet all;
    buildLanes(sounding, 0, all);
    const bool silentMode = mode < 0 || mode >= kModeCount;
    if (!silentMode) refreshWaveLanes(e, all, mode == kModeWave);

    const VoiceLaneKernels& kernels = voiceLanes(s.lanes());
    LaneJob job{&e, 0, 0, all.runs, all.runCount, nullptr, rows.levels, levelStride, rows.addendA, rows.addendB,
                rows.positionA, rows.positionB, rows.masterByClass, mode,
                static_cast<double>(e.violinPhaseOffset.load(kLoad)), signalA, on.violin, paraphonic};
    if (!silentMode) kernels.lanePositions(job, length);
    runSignals(e, kernels, sounding, all, length, job);
    clearUnvisited(all, nullptr, silentMode ? 0 : length, rowsUsed, job);

    for (int32_t k = 0; k < length; ++k) out.viola[k] = out.violin[k] = 0.0f;
    if (signalA) kernels.slotOrderSums(rows.addendA, all.runs, all.runCount, rowsUsed, out.viola);
    if (on.violin) kernels.slotOrderSums(rows.addendB, all.runs, all.runCount, rowsUsed, out.violin);
    if (paraphonic) {
        kernels.levelSums(rows.levels, levelStride == 0 ? 1 : length, out.envelopeSum);
        if (levelStride == 0)
            for (int32_t k = 1; k < length; ++k) out.envelopeSum[k] = out.envelopeSum[0];
    }
    out.sections = on;
    out.levelsStill = levelsSettled(s.render, on);
    out.paraphonic = paraphonic;
    out.voiceCount = static_cast<float>(e.voiceCount);
    out.mixed = false;
}
