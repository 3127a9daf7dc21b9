// The voices run ahead in stretches between events must give the output of
// the sample-by-sample reference bit for bit, on either instruction set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "render/voice_stage.h"
#include "render_fixture.h"
#include "tests/render/reference/reference_render.h"

namespace {

// The fixture's host, which tells the render where its next note is due,
// or one that cannot tell.
struct LookaheadHost : FakeHost {
    bool blind = false;
    int32_t nextEventPosition(int32_t position) const override {
        return blind ? position : FakeHost::nextEventPosition(position);
    }
};

// How a run renders: the sample-by-sample reference, or the shipped render
// on the given lanes, with or without denormals flushed.
struct Way {
    bool reference;
    LaneIsa lanes = LaneIsa::baseline;
    bool flushed = false;
};
constexpr Way kReference{true};

struct PathRig {
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine>();
    LookaheadHost host;
    std::vector<float> left, right;
    bool reference = false;

    explicit PathRig(double rate) {
        synth->build(rate, rate);
        host.synth = synth.get();
        host.rate = static_cast<float>(rate);
        setDefaultValues(host);
        applyTestProgram(*synth);
    }
    void block(int32_t frames) {
        const size_t start = left.size();
        left.resize(start + frames);
        right.resize(start + frames);
        float* out[2] = {left.data() + start, right.data() + start};
        if (reference) renderSampleBySample(*synth, host, out, frames);
        else synth->renderBlock(host, out, frames);
    }
};

struct Load {
    int32_t mode;
    bool effects;
    bool paraphonic;
    double rate;
};

void PrintTo(const Load& load, std::ostream* os) {
    *os << "mode " << load.mode << (load.effects ? ", effects" : ", no effects")
        << (load.paraphonic ? ", paraphonic, " : ", ") << load.rate << " Hz";
}

void configure(PathRig& rig, const Load& load) {
    SynthEngine& s = *rig.synth;
    EngineState& e = s.engine;
    for (int32_t i = 0; i < kSectionCount; ++i) {
        e.sectionSwitch[i] = 1.0f;
        e.sectionLevel[i] = 0.25f + 0.05f * static_cast<float>(i);
    }
    e.waveformMode = load.mode;
    e.violinPhaseOffset = 0.19f;
    rig.host.values[kParamConfigs] = load.paraphonic ? 1.0f : 0.0f;
    rig.host.values[kParamHP] = 0.005f;  // the body filter runs too
    if (load.effects) {
        s.effects.chorus.setOn(1.0f);
        s.effects.phaserOn = 1.0f;
        rig.host.values[kParamStages] = 0.8f;
        applyPhaserStages(s.effects, 0.8f, load.rate);
        applyReverbSwitch(s.effects, 1.0f, load.rate);
        applySpring(s.effects, 0.5f, 0.6f, 0.7f, 0.4f);
    }
    for (auto& env : e.voiceEnv) {
        env.attackTime = 0.004f;
        env.decayTime = 0.05f;
        env.sustainLevel = 0.6f;
        env.recompute();
    }
}

// Every slot filled from silence at odd positions, releases that end in
// the middle of stretches, re-struck keys and a retrigger during a release.
std::vector<float> play(const Load& load, Way way, bool blind = false) {
    PathRig rig(load.rate);
    rig.reference = way.reference;
    EXPECT_TRUE(rig.synth->useLanes(way.lanes));
    rig.synth->flushDenormals = way.flushed;
    rig.host.blind = blind;
    configure(rig, load);
    const int32_t voices = rig.synth->engine.voiceCount;
    for (int32_t k = 0; k < voices; ++k) rig.host.note(1 + 7 * k % 300, 30 + k, 40 + 2 * k, true);
    rig.block(512);
    for (int32_t k = 0; k < voices; k += 3) rig.host.note(3 + 11 * k % 400, 30 + k, 0, false);
    rig.block(500);
    rig.block(12000);
    rig.host.note(17, 33, 120, true);
    rig.host.note(18, 60, 90, true);
    for (int32_t k = 1; k < voices; k += 3) rig.host.note(40 + k, 30 + k, 0, false);
    rig.block(333);
    for (int32_t b = 0; b < 20; ++b) rig.block(509);
    std::vector<float> out = rig.left;
    out.insert(out.end(), rig.right.begin(), rig.right.end());
    return out;
}

size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
    return a.size();
}

double rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

class VoiceStage : public ::testing::TestWithParam<Load> {};

// Largest difference relative to the reference's RMS, in dB.
double differenceDb(const std::vector<float>& a, const std::vector<float>& reference) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(double(a[i]) - reference[i]));
    return worst == 0.0 ? -400.0 : 20.0 * std::log10(worst / rms(reference));
}

// The lane sets this build and processor can run.
std::vector<LaneIsa> laneSets() {
    std::vector<LaneIsa> sets{LaneIsa::baseline};
    if (avx2LanesAvailable()) sets.push_back(LaneIsa::avx2);
    return sets;
}

const char* laneName(LaneIsa lanes) { return lanes == LaneIsa::avx2 ? "AVX2" : "baseline"; }

TEST_P(VoiceStage, StretchesGiveTheSampleBySampleOutput) {
    const Load load = GetParam();
    const std::vector<float> reference = play(load, kReference);
    ASSERT_GT(rms(reference), 1e-3) << "the render must sound";
    // Bit for bit on either instruction set; flushing denormals may change
    // the smallest values only.
    for (bool flushed : {false, true}) {
        for (LaneIsa lanes : laneSets()) {
            const std::vector<float> stretched = play(load, {false, lanes, flushed});
            ASSERT_EQ(stretched.size(), reference.size());
            if (flushed) {
                EXPECT_LT(differenceDb(stretched, reference), -110.0) << laneName(lanes) << " lanes, denormals flushed";
                continue;
            }
            const size_t at = firstDifference(stretched, reference);
            EXPECT_EQ(at, reference.size()) << laneName(lanes) << " lanes differ at " << at << ": " << stretched[at]
                                            << " against " << reference[at];
        }
    }
}

TEST(VoiceStage, AHostThatCannotLookAheadGetsTheSameOutput) {
    const Load load{0, true, false, 44100.0};
    const std::vector<float> reference = play(load, kReference);
    for (LaneIsa lanes : laneSets())
        EXPECT_EQ(firstDifference(play(load, {false, lanes, false}, true), reference), reference.size())
            << laneName(lanes);
}

// Where the processor has AVX2, every build (Windows included) must carry
// the AVX2 lanes, so that the comparisons above run on both sets.
TEST(VoiceStage, TheAvx2LanesAreThereWhereTheProcessorHasAvx2) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    EXPECT_EQ(avx2LanesAvailable(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(avx2LanesAvailable());
#endif
}

// The stack `shift` bytes further down than it would be, then a play.
[[gnu::noinline]] std::vector<float> playBelow(const Load& load, Way way, size_t shift) {
    volatile char* pad = static_cast<volatile char*>(__builtin_alloca(shift));
    pad[0] = 1;
    return play(load, way);
}

// Windows hands the kernels stacks aligned to 16 bytes (64-bit) or 4 bytes
// (32-bit), in either phase of a 32-byte boundary: the AVX2 lanes must
// render from every one, and render the same.
TEST(VoiceStage, TheAvx2LanesRenderFromAnyStackAlignment) {
    if (!avx2LanesAvailable()) GTEST_SKIP() << "no AVX2 on this processor";
    for (int32_t mode = 0; mode < 3; ++mode) {
        const Load load{mode, true, mode == 2, 44100.0};
        const std::vector<float> reference = play(load, kReference);
        for (size_t shift : {4, 8, 16, 24, 32})
            EXPECT_EQ(firstDifference(playBelow(load, {false, LaneIsa::avx2, false}, shift), reference),
                      reference.size())
                << "mode " << mode << ", " << shift << " bytes down";
    }
}

// A scoped value of AURIVELLE_LANES (unset when null), the old one put back.
struct LanesVariable {
    std::string before;
    bool wasSet;
    explicit LanesVariable(const char* value) {
        const char* old = std::getenv("AURIVELLE_LANES");
        wasSet = old != nullptr && *old != '\0';
        if (wasSet) before = old;
        if (value) setenv("AURIVELLE_LANES", value, 1);
        else unsetenv("AURIVELLE_LANES");
    }
    ~LanesVariable() {
        if (wasSet) setenv("AURIVELLE_LANES", before.c_str(), 1);
        else unsetenv("AURIVELLE_LANES");
    }
};

LaneIsa lanesOfANewEngine() {
    auto s = std::make_unique<SynthEngine>();
    s->build(44100.0, 44100.0);
    return s->lanes();
}

TEST(VoiceStage, AnEngineTakesTheBestLanesUnlessTheEnvironmentKeepsTheBaseline) {
    const LaneIsa best = avx2LanesAvailable() ? LaneIsa::avx2 : LaneIsa::baseline;
    {
        LanesVariable unset(nullptr);
        EXPECT_EQ(lanesOfANewEngine(), best);
    }
    {
        LanesVariable other("avx2");
        EXPECT_EQ(lanesOfANewEngine(), best);
    }
    {
        LanesVariable baseline("baseline");
        EXPECT_EQ(lanesOfANewEngine(), LaneIsa::baseline);
    }
}

TEST(VoiceStage, EachEngineKeepsItsOwnLanes) {
    auto a = std::make_unique<SynthEngine>();
    auto b = std::make_unique<SynthEngine>();
    a->build(44100.0, 44100.0);
    b->build(44100.0, 44100.0);
    EXPECT_TRUE(a->useLanes(LaneIsa::baseline));
    EXPECT_EQ(a->lanes(), LaneIsa::baseline);
    // Lanes this processor or build has not are refused, and nothing changes.
    EXPECT_EQ(b->useLanes(LaneIsa::avx2), avx2LanesAvailable());
    EXPECT_EQ(b->lanes(), avx2LanesAvailable() ? LaneIsa::avx2 : LaneIsa::baseline);
    EXPECT_EQ(a->lanes(), LaneIsa::baseline);
}

// Every waveform mode with and without the effects at both rates, and the
// shared envelope of the paraphonic setting in each mode.
std::vector<Load> fullLoads() {
    std::vector<Load> loads;
    for (double rate : {44100.0, 96000.0})
        for (int32_t mode = 0; mode < 3; ++mode)
            for (bool effects : {true, false}) loads.push_back({mode, effects, false, rate});
    for (int32_t mode = 0; mode < 3; ++mode) loads.push_back({mode, mode != 1, true, mode == 1 ? 96000.0 : 44100.0});
    return loads;
}

INSTANTIATE_TEST_SUITE_P(FullLoad, VoiceStage, ::testing::ValuesIn(fullLoads()));

}  // namespace
