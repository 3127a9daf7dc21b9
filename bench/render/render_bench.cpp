// The whole render in the loads that matter, each run three ways in the same
// process: the voices in stretches on the lanes this processor gets, the
// same on the baseline lanes, and sample by sample (the reference). After
// the table, every figure is given as a ratio against the reference, each
// from the fastest of its repetitions.
// audio_seconds is the real-time factor on one core; cpu_per_voice_sample
// shares the whole cost out over the voices held.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "render/synth_engine.h"
#include "engine/master_phase.h"
#include "render/render_stages.h"
#include "render/voice_stage.h"
#include "tests/render/reference/reference_render.h"

namespace {

// A plug-in object with no events pending and the default program's values;
// `lookahead` false makes it a host that cannot tell where its next event is.
struct BenchHost : RenderHost {
    void processDueEvents(int32_t) override {}
    float parameterValue(int32_t index) const override {
        if (index == kParamConfigs) return 1.0f;
        if (index == kParamHP) return 0.327f;
        if (index == kParamStages) return kBenchStages;
        return 0.0f;
    }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return static_cast<float>(kBenchRate); }
    void setSampleRate(float) override {}
    void eventsDone() override {}
    int32_t nextEventPosition(int32_t position) const override { return lookahead ? INT32_MAX : position; }
    bool lookahead = true;
};

enum Load : int64_t { kAllEffects, kEffectsOff, kTail, kAsleep };
const char* const kLoadNames[] = {"all effects", "effects off", "tail after the last note", "asleep"};
// kStretch runs on the lanes a new engine takes (AVX2 where the processor has it).
enum Path : int64_t { kStretch, kStretchBaseline, kReference, kStretchBlind };
const char* const kPathNames[] = {"stretch", "stretch, baseline lanes", "sample by sample",
                                  "host without look-ahead"};

// An engine built for `path`, and how its blocks render.
struct BenchEngine {
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine>();
    BenchHost host;
    bool reference = false;

    explicit BenchEngine(Path path) {
        synth->build(kBenchRate, kBenchRate);
        if (path == kStretchBaseline) synth->useLanes(LaneIsa::baseline);
        reference = path == kReference;
        host.lookahead = path != kStretchBlind;
    }
    void block(float** out) {
        if (reference) renderSampleBySample(*synth, host, out, kBenchBlock);
        else synth->renderBlock(host, out, kBenchBlock);
    }
};

// All six sections on; `voices` keys held from `lowest` up.
std::unique_ptr<BenchEngine> loadedEngine(Path path, int32_t mode, int32_t voices, int32_t lowest, bool effects) {
    auto bench = std::make_unique<BenchEngine>(path);
    SynthEngine* s = bench->synth.get();
    EngineState& e = s->engine;
    const float levels[kSectionCount] = {0.3f, 0.2f, 0.1f, 0.1f, 0.17f, 0.17f};
    for (int32_t i = 0; i < kSectionCount; ++i) {
        e.sectionLevel[i] = levels[i];
        e.sectionSwitch[i] = 1.0f;
    }
    e.waveformMode = mode;
    e.splitValue = kSplitValues[3];
    for (auto& env : e.voiceEnv) env.attackTime = 0.0f;
    s->render.outputVolume = 0.3f;
    s->effects.shelf.setBrightness(0.815f);
    if (effects) {
        setEffectsFullLoad(s->effects, kBenchRate);
    } else {
        s->effects.chorus.setOn(0.0f);
        s->effects.phaserOn = 0.0f;
        s->effects.reverbOn = 0.0f;
    }
    for (int32_t k = 0; k < voices; ++k) handleNote(e, lowest + k, 100, true);
    return bench;
}

void renderBlocks(benchmark::State& state, BenchEngine& bench, int32_t voices, bool keepAwake) {
    SynthEngine& s = *bench.synth;
    std::vector<float> left(kBenchBlock), right(kBenchBlock);
    float* out[2] = {left.data(), right.data()};
    for (int n = 0; n < 8; ++n) bench.block(out);  // past the attacks
    for (auto _ : state) {
        if (keepAwake) s.render.silenceCount = 0.0f;
        bench.block(out);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * kBenchBlock;
    state.counters["audio_seconds"] = benchmark::Counter(frames / kBenchRate, benchmark::Counter::kIsRate);
    if (voices > 0)
        state.counters["cpu_per_voice_sample"] =
            benchmark::Counter(frames * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(s.engine.sleeping ? "asleep" : "awake") +
                   (bench.reference ? "" : s.lanes() == LaneIsa::avx2 ? ", AVX2 lanes" : ", baseline lanes"));
}

// Arguments: load, waveform mode, path. 43 keys from C2 up, so the bass
// voice sounds too.
void BM_Render(benchmark::State& state) {
    const auto load = static_cast<Load>(state.range(0));
    const auto mode = static_cast<int32_t>(state.range(1));
    const bool effects = load != kEffectsOff;
    auto bench = loadedEngine(static_cast<Path>(state.range(2)), mode, load == kAsleep ? 0 : kDefaultVoiceCount, 36,
                              effects);
    if (load == kTail) {
        // Every key released and every voice gone: the effects' tails remain.
        allNotesOff(bench->synth->engine);
        std::vector<float> left(kBenchBlock), right(kBenchBlock);
        float* out[2] = {left.data(), right.data()};
        for (int n = 0; n < 40; ++n) bench->block(out);
    }
    if (load == kAsleep) bench->synth->engine.sleeping = 1;
    renderBlocks(state, *bench, load == kTail || load == kAsleep ? 0 : kDefaultVoiceCount, load == kTail);
}
BENCHMARK(BM_Render)
    ->ArgNames({"load", "mode", "path"})
    ->ArgsProduct({{kAllEffects, kEffectsOff}, {0, 1, 2}, {kStretch, kStretchBaseline, kReference}})
    ->ArgsProduct({{kAllEffects, kEffectsOff}, {0}, {kStretchBlind}})
    ->ArgsProduct({{kTail}, {0}, {kStretch, kStretchBaseline, kReference}})
    ->ArgsProduct({{kAsleep}, {0}, {kStretch, kReference}})
    ->Repetitions(3)
    ->MinTime(0.2)
    ->MinWarmUpTime(0.1);

// Arguments: voices held from middle C up (above the split: no bass voice),
// effects on or off, path; waveform mode 0. Shows the fixed and the linear
// cost, and what one voice adds to the tail.
void BM_RenderVoices(benchmark::State& state) {
    const auto voices = static_cast<int32_t>(state.range(0));
    auto bench = loadedEngine(static_cast<Path>(state.range(2)), 0, voices, 60, state.range(1) != 0);
    renderBlocks(state, *bench, voices, false);
}
BENCHMARK(BM_RenderVoices)
    ->ArgNames({"voices", "effects", "path"})
    ->ArgsProduct({{1, 11, 22, 43}, {0}, {kStretch, kStretchBaseline, kReference}})
    ->ArgsProduct({{1}, {1}, {kStretch, kStretchBaseline, kReference}})
    ->Repetitions(3)
    ->MinTime(0.2)
    ->MinWarmUpTime(0.1);

// The voice stage alone, 43 voices in mode 0 with all sections on: stretches
// of the longest length on the engine's lanes or the baseline ones, or
// sample by sample (the reference's voice stage).
void BM_VoiceStage(benchmark::State& state) {
    const auto path = static_cast<Path>(state.range(0));
    auto bench = loadedEngine(path, 0, kDefaultVoiceCount, 36, false);
    SynthEngine* s = bench->synth.get();
    VoiceStretch voices;
    float sum = 0.0f;
    for (auto _ : state) {
        for (int32_t n = 0; n < kBenchBlock; n += kStretchLength) {
            if (path != kReference) {
                runVoiceStretch(*s, false, kStretchLength, voices);
                sum += voices.viola[0];
                continue;
            }
            for (int32_t k = 0; k < kStretchLength; ++k) {
                advanceMasterPhases(s->engine);
                sum += mixVoices(*s, false);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    const double frames = static_cast<double>(state.iterations()) * kBenchBlock;
    state.counters["cpu_per_voice_sample"] = benchmark::Counter(
        frames * kDefaultVoiceCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceStage)
    ->ArgName("path")
    ->Arg(kStretch)
    ->Arg(kStretchBaseline)
    ->Arg(kReference)
    ->Repetitions(3)
    ->MinTime(0.2)
    ->MinWarmUpTime(0.1);

// Collects each run's time so that the closing note can give ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The fastest repetition: the one least disturbed by other work on the machine.
                double& best = seconds[run.run_name.function_name + "/" + run.run_name.args];
                const double t = run.GetAdjustedCPUTime();
                if (best == 0.0 || t < best) best = t;
            }
    }

    void printRatios() const {
        std::printf("\nSpeed against the sample-by-sample voice stage, same run "
                    "(real-time factor of the stretch form, ratio):\n");
        for (int64_t load = kAllEffects; load <= kAsleep; ++load)
            for (int64_t mode = 0; mode < 3; ++mode)
                for (int64_t path : {kStretch, kStretchBaseline, kStretchBlind})
                    printRatio("BM_Render/load:" + std::to_string(load) + "/mode:" + std::to_string(mode) +
                                   "/path:",
                               path, std::string(kLoadNames[load]) + ", mode " + std::to_string(mode) + ", " +
                                         kPathNames[path]);
        for (int voices : {1, 11, 22, 43})
            for (int64_t path : {kStretch, kStretchBaseline})
                printRatio("BM_RenderVoices/voices:" + std::to_string(voices) + "/effects:0/path:", path,
                           std::to_string(voices) + (voices == 1 ? " voice" : " voices") + ", effects off, " +
                               kPathNames[path]);
        for (int64_t path : {kStretch, kStretchBaseline})
            printRatio("BM_RenderVoices/voices:1/effects:1/path:", path,
                       std::string("1 voice, all effects, ") + kPathNames[path]);
        for (int64_t path : {kStretch, kStretchBaseline})
            printRatio("BM_VoiceStage/path:", path, std::string("voice stage alone, ") + kPathNames[path]);
        const double tail = find("BM_Render/load:2/mode:0/path:0");
        const double one = find("BM_RenderVoices/voices:1/effects:1/path:0");
        if (tail > 0.0 && one > 0.0)
            std::printf("  the awake tail after the last note costs %.2f of one voice, all effects on\n", tail / one);
    }

private:
    double find(const std::string& name) const {
        auto it = seconds.find(name);
        return it == seconds.end() ? 0.0 : it->second;
    }
    void printRatio(const std::string& prefix, int64_t path, const std::string& label) const {
        const double fast = find(prefix + std::to_string(path));
        const double reference = find(prefix + std::to_string(kReference));
        if (fast <= 0.0 || reference <= 0.0) return;
        const double blockSeconds = kBenchBlock / kBenchRate;
        std::printf("  %-58s %8.1fx real time, %5.2f times the reference (%.1fx)\n", label.c_str(),
                    blockSeconds / (fast * 1e-9), reference / fast, blockSeconds / (reference * 1e-9));
    }

    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
