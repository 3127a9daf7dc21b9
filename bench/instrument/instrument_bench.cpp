// The instrument with its events, as a host drives it: a held chord in
// 256-frame blocks with no events, with a controller every 8 samples that is
// bound or that nothing is bound to, and with many program changes in one
// block. audio_seconds is the real-time factor on one core.
#include <benchmark/benchmark.h>

#include "engine/parameter_index.h"
#include "instrument/controller_map.h"
#include "instrument/instrument.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr double kRate = 44100.0;
constexpr uint8_t kController = 14;

struct QuietShell final : InstrumentShell {
    float hostSampleRate() override { return static_cast<float>(kRate); }
};

enum class Load { none, unboundControllers, boundControllers, programChanges };

struct Setup {
    std::string folder;
    QuietShell shell;
    std::unique_ptr<Instrument> instrument;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);

    explicit Setup(Load load) {
        // A private data folder: the bench never touches the user's map.
        char pattern[] = "/tmp/aurivelle-bench-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        for (auto& entry : controllerMap) entry.store(kUnbound);
        if (load == Load::boundControllers) controllerMap[kParamDepth1].store(kController);
        instrument = std::make_unique<Instrument>(shell);
        instrument->resume();
        EventList& events = instrument->pendingEvents();
        for (uint8_t key : {48, 55, 60, 64, 67, 72}) {
            const uint8_t on[3] = {0x90, key, 100};
            events.addMidi(0, on);
        }
        process(Load::none);
    }
    ~Setup() {
        instrument.reset();
        for (auto& entry : controllerMap) entry.store(kUnbound);
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    void process(Load load) {
        EventList& events = instrument->pendingEvents();
        if (load == Load::unboundControllers || load == Load::boundControllers)
            for (int32_t at = 0; at < kBlock; at += 8) {
                const uint8_t cc[3] = {0xB0, kController, uint8_t(at & 0x7F)};
                events.addMidi(at, cc);
            }
        if (load == Load::programChanges)
            for (int32_t at = 0; at < kBlock; at += 4) {
                const uint8_t pc[3] = {0xC0, uint8_t(at / 4 % 8), 0};
                events.addMidi(at, pc);
            }
        instrument->process(left.data(), right.data(), kBlock);
    }
};

void run(benchmark::State& state, Load load) {
    Setup setup(load);
    for (auto _ : state) {
        setup.process(load);
        benchmark::DoNotOptimize(setup.left.data());
    }
    state.counters["audio_seconds"] =
        benchmark::Counter(double(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void HeldChord(benchmark::State& state) { run(state, Load::none); }
void UnboundControllerEvery8(benchmark::State& state) { run(state, Load::unboundControllers); }
void BoundControllerEvery8(benchmark::State& state) { run(state, Load::boundControllers); }
void ProgramChanges64PerBlock(benchmark::State& state) { run(state, Load::programChanges); }

} // namespace

BENCHMARK(HeldChord);
BENCHMARK(UnboundControllerEvery8);
BENCHMARK(BoundControllerEvery8);
BENCHMARK(ProgramChanges64PerBlock);
