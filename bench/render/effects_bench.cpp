// The effect chain at full load: shelf, chorus, phaser with four stages and
// its pre-filter, spring path and reverb, all on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/effects.h"

namespace {

constexpr double kBenchRate = 44100.0;
constexpr int kBenchBlock = 512;
constexpr float kBenchStages = 0.75f;  // four stages and the pre-filter

std::unique_ptr<Effects> fullLoad() {
    auto fx = std::make_unique<Effects>();
    buildEffects(*fx, kBenchRate, kBenchRate);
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
    return fx;
}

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

} // namespace

BENCHMARK(BM_EffectChainFullLoad);
