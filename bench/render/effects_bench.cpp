// The effect chain alone at full load: shelf, chorus, phaser with four
// stages and its pre-filter, spring path and reverb, all on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "render/reverb_stretch.h"
#include "render/voice_lanes.h"

namespace {

std::unique_ptr<Effects> fullLoad() {
    auto fx = std::make_unique<Effects>();
    buildEffects(*fx, kBenchRate, kBenchRate);
    setEffectsFullLoad(*fx, kBenchRate);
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

namespace {

// The spring path and the room alone, per sample (argument 0) or over
// whole stretches (argument 1).
void BM_Reverb(benchmark::State& state) {
    auto fx = fullLoad();
    std::vector<float> left(kBenchBlock), right(kBenchBlock);
    for (int n = 0; n < kBenchBlock; ++n) left[n] = right[n] = 0.3f * std::sin(0.0627f * n);
    std::vector<float> l(kBenchBlock), r(kBenchBlock);
    for (auto _ : state) {
        l = left;
        r = right;
        if (state.range(0) == 0) {
            for (int n = 0; n < kBenchBlock; ++n) {
                float frame[2] = {l[n], r[n]};
                processReverb(*fx, frame);
                l[n] = frame[0];
                r[n] = frame[1];
            }
        } else {
            for (int n = 0; n < kBenchBlock; n += kStretchLength)
                processReverbStretch(*fx, l.data() + n, r.data() + n, kStretchLength);
        }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBenchBlock / kBenchRate, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Reverb)->Arg(0)->Arg(1);
