// The hostile host driven by the fuzzer's bytes: whatever the steps, the
// output stays finite and within range, and the factory bank, program 0 and
// a resume bring back the fresh sound. A failure aborts with the step.
#include "engine/engine_sizes.h"
#include "engine/parameter_index.h"
#include "platform/os/message_box.h"
#include "plugin/vst2/vst_synth.h"
#include "tests/plugin/chord.h"
#include "tests/plugin/hostile_walk.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMaxSteps = 2000;
constexpr int kChordFrames = 44100;
constexpr size_t kChordFrom = 22050;
constexpr size_t kChordCount = 16384;

vst::intptr quietHost(vst::AEffect*, int32_t opcode, int32_t, vst::intptr, void*, float) {
    switch (opcode) {
    case vst::audioMasterVersion: return vst::kVstVersion;
    case vst::audioMasterGetSampleRate: return 44100;
    default: return 0;
    }
}

struct Sound {
    double levelDb;
    double rootHz;
};

Sound measure(vst::AEffect* effect) {
    Rendered r = playChord(effect, kChordFrames);
    if (!allFiniteWithin(r.left, hostile::kOutputLimit)) {
        std::fprintf(stderr, "chord output out of range after recovery\n");
        std::abort();
    }
    return {levelDb(r.left, kChordFrom, kChordCount),
            peakFrequency(r.left, kChordFrom, kChordCount, kChordRootHz * 0.9, kChordRootHz * 1.1, 44100.0)};
}

void start(vst::AEffect* effect) {
    effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, vst::effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
}

struct Reference {
    std::vector<uint8_t> bank;
    Sound sound;
};

const Reference& reference() {
    static const Reference made = [] {
        os::setMessageSink([](const std::string&, const std::string&, os::MessageIcon) {});
        auto fresh = std::make_unique<VstSynth>(&quietHost);
        start(fresh->getAeffect());
        void* data = nullptr;
        const int32_t size = fresh->getChunk(&data, false);
        Reference r;
        r.bank.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        r.sound = measure(fresh->getAeffect());
        return r;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Reference& fresh = reference();
    auto synth = std::make_unique<VstSynth>(&quietHost);
    vst::AEffect* effect = synth->getAeffect();
    start(effect);
    hostile::ByteSource source(data, size);
    hostile::Walk walk(effect, source);
    for (int step = 0; step < kMaxSteps && !source.exhausted(); ++step) walk.step(step);
    if (walk.result().badStep >= 0) {
        std::fprintf(stderr, "step %d: %s\n", walk.result().badStep, walk.result().badWhat.c_str());
        std::abort();
    }
    std::vector<uint8_t> bank = fresh.bank;
    effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, vst::effSetChunk, 0, vst::intptr(bank.size()), bank.data(), 0.0f);
    effect->dispatcher(effect, vst::effSetProgram, 0, 0, nullptr, 0.0f);
    // The walk may have set any voice count; a fresh instance's comes back too.
    effect->setParameter(effect, kVoiceCountParameter, kDefaultVoiceCountSetting);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    const Sound got = measure(effect);
    if (std::fabs(got.levelDb - fresh.sound.levelDb) > 0.1 ||
        std::fabs(got.rootHz - fresh.sound.rootHz) > fresh.sound.rootHz * 1e-4) {
        std::fprintf(stderr, "after recovery: %.3f dB, %.3f Hz; fresh %.3f dB, %.3f Hz (last step %s)\n", got.levelDb,
                     got.rootHz, fresh.sound.levelDb, fresh.sound.rootHz, walk.lastStep.c_str());
        std::abort();
    }
    return 0;
}
