// Every shipped program, played through the real plug-in by aurivelle-render,
// must be audible and stay below clipping. The render tool and the bundle are
// built before the tests run, so a missing one is a failure.
#include "bank_fixture.h"

#include "tools/bank/fx_format.h"
#include "tools/bank/preset_text.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kClipping = 1.0f;              // 0 dBFS
constexpr float kAudiblePeak = 0.01f;          // -40 dBFS
constexpr float kAudibleRms = 0.001f;          // -60 dBFS
constexpr float kSomeSound = 1e-5f;

struct Sound {
    bool rendered = false;
    std::string error;
    float peak = 0.0f;
    float rms = 0.0f;
    bool finite = true;
};

// A held chord with a low C that reaches the bass voice below the default
// split: format 0, 480 ticks a beat at 120 beats a minute, released after 2 s.
constexpr uint8_t kChordMidi[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 45,
    0x00, 0x90, 36, 100, 0x00, 0x90, 60, 100, 0x00, 0x90, 64, 100, 0x00, 0x90, 67, 100, 0x00, 0x90, 72, 100,
    0x8F, 0x00, 0x80, 36, 0,  // 1920 ticks later
    0x00, 0x80, 60, 0, 0x00, 0x80, 64, 0, 0x00, 0x80, 67, 0, 0x00, 0x80, 72, 0,
    0x00, 0xFF, 0x2F, 0x00,
};

Sound measure(const std::string& wavPath) {
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(wavPath.c_str(), SFM_READ, &info);
    if (!file) {
        sound.error = "cannot read " + wavPath;
        return sound;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_count_t frames = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    double sum = 0.0;
    for (size_t i = 0; i < size_t(frames) * size_t(info.channels); ++i) {
        float x = samples[i];
        if (!std::isfinite(x)) sound.finite = false;
        sound.peak = std::max(sound.peak, std::fabs(x));
        sum += double(x) * x;
    }
    sound.rms = samples.empty() ? 0.0f : float(std::sqrt(sum / double(samples.size())));
    sound.rendered = frames > 0;
    return sound;
}

class ShippedSound : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = AURIVELLE_BUNDLE_FOLDER;
        ASSERT_TRUE(std::filesystem::exists(AURIVELLE_RENDER_TOOL))
            << "the render tool is missing: " << AURIVELLE_RENDER_TOOL;
        ASSERT_TRUE(std::filesystem::exists(bundle + "/Aurivelle.so"))
            << "the plug-in module is missing from " << bundle;
        // The plug-in keeps per-user files; give it a private home for them.
        setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        folder.write("chord.mid", std::vector<uint8_t>(std::begin(kChordMidi), std::end(kChordMidi)));
    }

    Sound render(const std::string& bankPath, int program) {
        std::string wav = folder.file("program" + std::to_string(program) + ".wav");
        RunResult run = runProgram({AURIVELLE_RENDER_TOOL, "--plugin", bundle + "/Aurivelle.so", "--bank", bankPath,
                                    "--program", std::to_string(program), "--tail", "1", folder.file("chord.mid"),
                                    wav},
                                   folder);
        if (run.exitCode != 0) {
            Sound failed;
            failed.error = "aurivelle-render failed (" + std::to_string(run.exitCode) + "): " + run.err;
            return failed;
        }
        return measure(wav);
    }

    BankFolder folder;
    std::string bundle;
};

} // namespace

TEST_F(ShippedSound, EveryProgramIsAudibleAndBelowClipping) {
    // First the instrument's own defaults: a silent instrument fails here,
    // with the reason, before any shipped program is judged.
    auto fresh = std::make_unique<SynthBank>();
    freshBank(*fresh);
    folder.write("fresh.fxb", writeFx(*fresh, FxKind::ChunkBank));
    Sound probe = render(folder.file("fresh.fxb"), 0);
    ASSERT_TRUE(probe.rendered) << "the default program does not render: " << probe.error;
    ASSERT_GE(probe.peak, kSomeSound) << "the instrument is silent with its default program";

    auto source = std::make_unique<SynthBank>();
    int programCount = 0;
    ASSERT_TRUE(parseShippedSource(*source, programCount));
    for (int p = 0; p < programCount; ++p) {
        const char* name = source->programs[p].name;
        if (std::strcmp(name, "Init") == 0) continue;
        Sound sound = render(bundle + "/default.fxb", p);
        ASSERT_TRUE(sound.rendered) << name << ": " << sound.error;
        EXPECT_TRUE(sound.finite) << name;
        EXPECT_GT(sound.peak, kAudiblePeak) << name;
        EXPECT_GT(sound.rms, kAudibleRms) << name;
        EXPECT_LT(sound.peak, kClipping) << name;
    }
}
