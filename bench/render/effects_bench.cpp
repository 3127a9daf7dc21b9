// The effect chain at full load: shelf, chorus, phaser with four stages and
// its pre-filter, spring path and reverb, all on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "render/effects.h"
#include "render/render_host.h"
#include "render/sample_rate.h"
#include "render/synth_engine.h"

namespace {

constexpr double kBenchRate = 44100.0;
constexpr int kBenchBlock = 512;
constexpr float kBenchStages = 0.75f;  // four stages and the pre-filter

void setFullLoad(Effects& e) {
    Effects* fx = &e;
    fx->shelf.setBrightness(0.815f);
    Chorus& c = fx->chorus;
    c.setOn(1.0f);
    c.setDepthSlow(0.6f);
    c.setDepthFast(0.5f);
    c.setWidth(0.5f);
    c.setSpread(0.7f);
    c.setDryAdd(0.3f);
    fx->phaserOn.store(1.0f);
    fx->phaser.setRate(0.4f * 0.4f);
    fx->phaser.setFeedback(0.5f);
    fx->phaser.setWidth(0.8f);
    applyPhaserStages(*fx, kBenchStages, kBenchRate);
    applyReverbSwitch(*fx, 1.0f, kBenchRate);
    applyReverbMix(*fx, 0.4f);
    applyReverbSize(*fx, 0.7f);
    applyReverbBrite(*fx, 0.5f);
    applySpring(*fx, 0.5f, 0.4f, 0.7f, 0.5f);
}

std::unique_ptr<Effects> fullLoad() {
    auto fx = std::make_unique<Effects>();
    buildEffects(*fx, kBenchRate, kBenchRate);
    setFullLoad(*fx);
    return fx;
}

class BenchHost : public RenderHost {
public:
    explicit BenchHost(SynthEngine& s) : synth(s) {
        values[kParamHP] = 0.327f;
        values[kParamStages] = kBenchStages;
        values[kParamEnvRelease] = 0.4f;
    }
    void processDueEvents(int32_t) override {}
    float parameterValue(int32_t index) const override { return values[index]; }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return static_cast<float>(kBenchRate); }
    void setSampleRate(float rate) override { setEngineSampleRate(synth, *this, rate); }
    void eventsDone() override {}

    float values[kParameterCount] = {};

private:
    SynthEngine& synth;
};

void BM_EffectChainFullLoad(benchmark::State& state) {
    auto fx = fullLoad();
    std::vector<float> input(kBenchBlock);
    for (int n = 0; n < kBenchBlock; ++n) {
        input[n] = 0.4f * std::sin(0.0627f * n) + 0.2f * std::sin(0.291f * n);
    }
    float out[2] = {0.0f, 0.0f};
    for (auto _ : state) {
        for (int n = 0; n < kBenchBlock; ++n) {
            float frame[2] = {input[n], 0.0f};
            fx->shelf.tick(frame);
            processChorus(*fx, frame);
            processPhaser(*fx, frame, kBenchStages);
            processReverb(*fx, frame);
            out[0] += frame[0];
            out[1] += frame[1];
        }
        benchmark::DoNotOptimize(out);
    }
    // Seconds of audio per second of processing: the real-time factor.
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBenchBlock / kBenchRate, benchmark::Counter::kIsRate);
}

// The whole render: every polyphonic voice and the bass voice sounding with
// all sections on, and every effect on.
void BM_RenderAllVoicesAllEffects(benchmark::State& state) {
    auto synth = std::make_unique<SynthEngine>();
    synth->build(kBenchRate, kBenchRate);
    BenchHost host(*synth);
    setEngineSampleRate(*synth, host, static_cast<float>(kBenchRate));
    EngineState& e = synth->engine;
    for (int i = 0; i < kSectionCount; ++i) {
        e.sectionLevel[i].store(0.7f);
        e.sectionSwitch[i].store(1.0f);
    }
    e.splitValue.store(kSplitValues[3]);
    setFullLoad(synth->effects);
    for (int k = 0; k < e.voiceCount; ++k) handleNote(e, 30 + k, 100, true);

    std::vector<float> left(kBenchBlock), right(kBenchBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        synth->renderBlock(host, outputs, kBenchBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBenchBlock / kBenchRate, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_EffectChainFullLoad);
BENCHMARK(BM_RenderAllVoicesAllEffects);
