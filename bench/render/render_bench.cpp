// The render at full load and asleep. audio_seconds is the real-time factor
// (seconds of audio per second of CPU on one core); cpu_per_voice_sample is
// the whole cost shared out over the voices, so the voice counts 1, 11, 22
// and 43 show the fixed part and the linear part.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "render/synth_engine.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// A plug-in object with no events pending and the default program's values.
struct BenchHost : RenderHost {
    void processDueEvents(int32_t) override {}
    float parameterValue(int32_t index) const override {
        if (index == kParamConfigs) return 1.0f;
        if (index == kParamHP) return 0.327f;
        if (index == kParamStages) return 0.5f;
        return 0.0f;
    }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return static_cast<float>(kRate); }
    void setSampleRate(float) override {}
    void eventsDone() override {}
};

// All four upper sections and both bass sections on, the default chorus,
// phaser and reverb off; `voices` keys held from C2 up.
std::unique_ptr<SynthEngine> loadedEngine(int32_t mode, int32_t voices) {
    auto s = std::make_unique<SynthEngine>();
    s->build(kRate, kRate);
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
    s->effects.chorus.setOn(1.0f);
    s->effects.chorus.setDepthSlow(0.612f);
    s->effects.chorus.setDepthFast(0.234f);
    s->effects.chorus.setWidth(0.524f);
    s->effects.chorus.setSpread(0.792f);
    s->effects.chorus.setDryAdd(0.46f);
    s->effects.phaserOn = 0.0f;
    s->effects.reverbOn = 0.0f;
    for (int32_t k = 0; k < voices; ++k) handleNote(e, 36 + k, 100, true);
    return s;
}

void renderBlocks(benchmark::State& state, SynthEngine& s, int32_t voices) {
    BenchHost host;
    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    for (int n = 0; n < 8; ++n) s.renderBlock(host, out, kBlock);  // past the attacks
    for (auto _ : state) {
        s.renderBlock(host, out, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["audio_seconds"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    if (voices > 0)
        state.counters["cpu_per_voice_sample"] =
            benchmark::Counter(frames * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: waveform mode, voices held.
void BM_RenderFullLoad(benchmark::State& state) {
    const auto mode = static_cast<int32_t>(state.range(0));
    const auto voices = static_cast<int32_t>(state.range(1));
    auto s = loadedEngine(mode, voices);
    renderBlocks(state, *s, voices);
    state.SetLabel(s->engine.sleeping ? "asleep" : "awake");
}
BENCHMARK(BM_RenderFullLoad)
    ->ArgNames({"mode", "voices"})
    ->Args({0, 43})->Args({1, 43})->Args({2, 43})
    ->Args({0, 1})->Args({0, 11})->Args({0, 22})
    ->Args({1, 1})->Args({1, 11})->Args({1, 22})
    ->Args({2, 1})->Args({2, 11})->Args({2, 22});

// A built engine that has not been woken: only events and the output stage run.
void BM_RenderAsleep(benchmark::State& state) {
    auto s = loadedEngine(0, 0);
    s->engine.sleeping = 1;
    renderBlocks(state, *s, 0);
    state.SetLabel(s->engine.sleeping ? "asleep" : "awake");
}
BENCHMARK(BM_RenderAsleep);

}  // namespace
