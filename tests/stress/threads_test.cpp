// Two instances side by side, each with an audio thread (notes, MIDI program
// changes, learned controllers) and a host thread (programs, chunks, rates,
// names, displays), and one user-interface thread idling both open editors.
// The outcome is checked after the threads are joined, so it does not
// depend on how they interleaved.
#include "tests/plugin/chord.h"
#include "tests/support/test_folder.h"
#include "tools/host/plugin_host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// After the test framework: Xlib's macros would clash with it.
#include "tests/support/x11_host_window.h"

namespace {

constexpr int kInstances = 2;
constexpr int kAudioBlocks = 400;
constexpr int kBlock = 256;
constexpr int kHostSteps = 300;
constexpr int kIdleRounds = 150;
constexpr int kFactoryPrograms = 29;
constexpr size_t kBankSize = 26088;
constexpr size_t kProgramSize = 192;
// Learned controllers, as the map file holds them: controller -> parameter.
constexpr int kDepthController = 74, kDepthParameter = 27;
constexpr int kBrightController = 71, kBrightParameter = 5;

std::string bundleFolder() {
    const char* bundle = std::getenv("AURIVELLE_BUNDLE");
    return bundle ? bundle : AURIVELLE_BUNDLE_DEFAULT;
}

// What one instance's threads saw that they could not assert on the spot.
struct Seen {
    int badSamples = 0;
    int badDisplays = 0;
    int badNames = 0;
    int badChunks = 0;
};

bool valuesFinite(const std::vector<uint8_t>& chunk, size_t valuesAt, size_t records, size_t stride) {
    for (size_t r = 0; r < records; ++r)
        for (size_t i = 0; i < 42; ++i) {
            float v;
            std::memcpy(&v, chunk.data() + valuesAt + r * stride + 4 * i, 4);
            if (!std::isfinite(v)) return false;
        }
    return true;
}

std::vector<uint8_t> takeChunk(host::PluginHost& plugin, bool isPreset) {
    void* data = nullptr;
    const auto size = plugin.dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return data ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

void audioThread(host::PluginHost& plugin, Seen& seen) {
    std::vector<float> left(kBlock), right(kBlock);
    float* outs[2] = {left.data(), right.data()};
    for (int b = 0; b < kAudioBlocks; ++b) {
        host::EventList list;
        // Keys above the chord measured at the end, so no slot it takes was
        // struck here at another velocity.
        const uint8_t key = uint8_t(70 + (b * 7) % 36);
        list.addMidi(0, 0x90, key, uint8_t(40 + b % 80));
        list.addMidi(kBlock / 2, 0x80, uint8_t(70 + ((b + 30) * 7) % 36), 0);
        if (b % 4 == 0) list.addMidi(10, 0xB0, kDepthController, uint8_t(b % 128));
        if (b % 6 == 0) list.addMidi(20, 0xB1, kBrightController, uint8_t((b * 3) % 128));
        if (b % 16 == 0) list.addMidi(30, 0xC0, uint8_t((b / 16) % kFactoryPrograms), 0);
        if (b % 50 == 49) list.addMidi(40, 0xB0, 123, 0);
        plugin.processEvents(list.events());
        plugin.processReplacing(outs, kBlock);
        for (int i = 0; i < kBlock; ++i)
            if (!(std::fabs(left[size_t(i)]) <= 4.0f) || !(std::fabs(right[size_t(i)]) <= 4.0f)) seen.badSamples++;
    }
}

void hostThread(host::PluginHost& plugin, const std::vector<uint8_t>& factoryBank, Seen& seen) {
    for (int i = 0; i < kHostSteps; ++i) {
        switch (i % 10) {
        case 0: plugin.dispatch(vst::effSetProgram, 0, i % kFactoryPrograms); break;
        case 1: {
            std::vector<uint8_t> bank = takeChunk(plugin, false);
            if (bank.size() != kBankSize || !valuesFinite(bank, 42 * 36 + 24, 128, kProgramSize)) seen.badChunks++;
            break;
        }
        case 2: {
            std::vector<uint8_t> bank = factoryBank;
            plugin.dispatch(vst::effSetChunk, 0, vst::intptr(bank.size()), bank.data());
            break;
        }
        case 3: {
            std::vector<uint8_t> program = takeChunk(plugin, true);
            if (program.size() != kProgramSize || !valuesFinite(program, 24, 1, kProgramSize)) seen.badChunks++;
            else plugin.dispatch(vst::effSetChunk, 1, vst::intptr(program.size()), program.data());
            break;
        }
        case 4: plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, i % 20 == 4 ? 48000.0f : 44100.0f); break;
        case 5: {
            char name[64];
            std::snprintf(name, sizeof name, "Stress %d", i);
            plugin.dispatch(vst::effSetProgramName, 0, 0, name);
            char back[64] = {};
            plugin.dispatch(vst::effGetProgramName, 0, 0, back);
            char indexed[64] = {};
            plugin.dispatch(vst::effGetProgramNameIndexed, i % 128, 0, indexed);
            if (std::strlen(back) > 23 || std::strlen(indexed) > 23) seen.badNames++;
            break;
        }
        case 6:
            for (int p = 0; p < 42; ++p) {
                const std::string text = plugin.parameterDisplay(p);
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !std::isfinite(v)) seen.badDisplays++;
            }
            break;
        case 7:
            for (int p = 0; p < 42; ++p) {
                const std::string name = plugin.parameterName(p);
                if (name.empty() || name.size() > 23) seen.badNames++;
            }
            break;
        case 8: plugin.setParameter(i % 42 == 6 ? 7 : i % 42, float(i % 11) / 10.0f); break;
        default:
            for (int p = 0; p < 42; ++p)
                if (!std::isfinite(plugin.getParameter(p))) seen.badDisplays++;
            break;
        }
    }
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        root = makeTestFolder("aurivelle-stress");
        useUserFoldersIn(root);
        const std::string module = root + "/module/";
        const std::string data = root + "/data/Pellorant Data/Aurivelle/";
        ASSERT_EQ(std::system(("mkdir -p '" + module + "' '" + data + "' && cp -r '" + bundleFolder() +
                               "/Aurivelle.so' '" + bundleFolder() + "/default.fxb' '" + bundleFolder() + "/skin' '" +
                               module + "'")
                                  .c_str()),
                  0);
        std::array<int32_t, 42> map;
        map.fill(-1);
        map[kDepthParameter] = kDepthController;
        map[kBrightParameter] = kBrightController;
        std::ofstream(data + "Pluginccmap.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(map.data()), std::streamsize(sizeof map));
        // The kit keeps fonts for the life of the process; one reference to
        // the module stays so they are never orphaned.
        ASSERT_NE(dlopen((module + "Aurivelle.so").c_str(), RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
        for (auto& plugin : plugins) {
            std::string error;
            plugin = host::PluginHost::load(module + "Aurivelle.so", error);
            ASSERT_TRUE(plugin) << error;
            ASSERT_TRUE(plugin->effect()->flags & vst::effFlagsHasEditor);
            plugin->start();
        }
        void* data0 = nullptr;
        const auto size = plugins[0]->dispatch(vst::effGetChunk, 0, 0, &data0);
        factoryBank.assign(static_cast<uint8_t*>(data0), static_cast<uint8_t*>(data0) + size);
    }
    void TearDown() override {
        for (auto& plugin : plugins) plugin.reset();
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    std::string root;
    std::unique_ptr<host::PluginHost> plugins[kInstances];
    std::vector<uint8_t> factoryBank;
};

} // namespace

TEST_F(Threads, EveryHostThreadAtOnceOnTwoInstances) {
    ASSERT_EQ(factoryBank.size(), kBankSize);
    Seen seen[kInstances];
    int editorsOpened = 0;
    std::thread ui([&] {
        std::unique_ptr<X11HostWindow> windows[kInstances];
        for (int n = 0; n < kInstances; ++n) {
            windows[n] = std::make_unique<X11HostWindow>(400, 300, 40 + 420 * n);
            if (windows[n]->ok() && plugins[n]->dispatch(vst::effEditOpen, 0, 0, windows[n]->windowId()) == 1)
                editorsOpened++;
        }
        for (int round = 0; round < kIdleRounds; ++round)
            for (auto& plugin : plugins) plugin->dispatch(vst::effEditIdle);
        for (auto& plugin : plugins) plugin->dispatch(vst::effEditClose);
    });
    std::vector<std::thread> workers;
    for (int n = 0; n < kInstances; ++n) {
        workers.emplace_back(audioThread, std::ref(*plugins[n]), std::ref(seen[n]));
        workers.emplace_back(hostThread, std::ref(*plugins[n]), std::cref(factoryBank), std::ref(seen[n]));
    }
    for (auto& w : workers) w.join();
    ui.join();

    EXPECT_EQ(editorsOpened, kInstances);
    for (int n = 0; n < kInstances; ++n) {
        SCOPED_TRACE("instance " + std::to_string(n));
        EXPECT_EQ(seen[n].badSamples, 0);
        EXPECT_EQ(seen[n].badDisplays, 0);
        EXPECT_EQ(seen[n].badNames, 0);
        EXPECT_EQ(seen[n].badChunks, 0);
    }

    // Afterwards each instance is whole: a learned controller moves its
    // parameter and the host hears of it, and the factory program sounds
    // the same in both.
    double level[kInstances], root[kInstances];
    for (int n = 0; n < kInstances; ++n) {
        host::PluginHost& plugin = *plugins[n];
        plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        std::vector<uint8_t> bank = factoryBank;
        plugin.dispatch(vst::effSetChunk, 0, vst::intptr(bank.size()), bank.data());
        plugin.dispatch(vst::effSetProgram, 0, 0);
        plugin.dispatch(vst::effMainsChanged, 0, 0);
        plugin.dispatch(vst::effMainsChanged, 0, 1);
        host::EventList list;
        list.addMidi(0, 0xB0, kDepthController, 127);
        plugin.processEvents(list.events());
        std::vector<float> l(64), r(64);
        float* outs[2] = {l.data(), r.data()};
        plugin.processReplacing(outs, 64);
        EXPECT_FLOAT_EQ(plugin.getParameter(kDepthParameter), 1.0f);
        const auto calls = plugin.automateCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().index, kDepthParameter);
        EXPECT_FLOAT_EQ(calls.back().value, 1.0f);
        plugin.dispatch(vst::effSetProgram, 0, 0);
        plugin.dispatch(vst::effMainsChanged, 0, 1);
        Rendered chord = playChord(plugin, 44100);
        level[n] = levelDb(chord.left, 22050, 16384);
        root[n] = peakFrequency(chord.left, 22050, 16384, kChordRootHz * 0.9, kChordRootHz * 1.1, 44100.0);
    }
    EXPECT_NEAR(level[0], level[1], 0.1);
    EXPECT_NEAR(root[0], root[1], root[1] * 1e-4);
}
