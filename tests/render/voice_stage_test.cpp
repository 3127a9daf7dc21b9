// The voices run ahead in stretches between events must give the output of
// the sample-by-sample stage bit for bit, on either instruction set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "render/voice_stage.h"
#include "render_fixture.h"

namespace {

// The fixture's host, which tells the render where its next note is due,
// or one that cannot tell.
struct LookaheadHost : FakeHost {
    bool blind = false;
    int32_t nextEventPosition(int32_t position) const override {
        return blind ? position : FakeHost::nextEventPosition(position);
    }
};

struct PathRig {
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine>();
    LookaheadHost host;
    std::vector<float> left, right;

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
        synth->renderBlock(host, out, frames);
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
std::vector<float> play(const Load& load, VoiceStagePath path, bool blind = false) {
    setVoiceStagePath(path);
    PathRig rig(load.rate);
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
    setVoiceStagePath(VoiceStagePath::stretch);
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

TEST_P(VoiceStage, StretchesGiveTheSampleBySampleOutput) {
    const Load load = GetParam();
    const std::vector<float> reference = play(load, VoiceStagePath::sampleBySample);
    ASSERT_GT(rms(reference), 1e-3) << "the render must sound";
    // Bit for bit on either instruction set; flushing denormals may change
    // the smallest values only.
    for (bool flushed : {false, true}) {
        for (bool baseline : {false, true}) {
            setDenormalsFlushed(flushed);
            forceBaselineLanes(baseline);
            const std::vector<float> stretched = play(load, VoiceStagePath::stretch);
            forceBaselineLanes(false);
            setDenormalsFlushed(true);
            ASSERT_EQ(stretched.size(), reference.size());
            const char* lanes = baseline ? "baseline" : "dispatched";
            if (flushed) {
                EXPECT_LT(differenceDb(stretched, reference), -110.0) << lanes << " lanes, denormals flushed";
                continue;
            }
            const size_t at = firstDifference(stretched, reference);
            EXPECT_EQ(at, reference.size()) << lanes << " lanes differ at " << at << ": " << stretched[at]
                                            << " against " << reference[at];
        }
    }
}

TEST(VoiceStage, AHostThatCannotLookAheadGetsTheSameOutput) {
    const Load load{0, true, false, 44100.0};
    const std::vector<float> reference = play(load, VoiceStagePath::sampleBySample);
    EXPECT_EQ(firstDifference(play(load, VoiceStagePath::stretch, true), reference), reference.size());
}

TEST(VoiceStage, BothInstructionSetsAreThere) {
    // This machine's processor takes the AVX2 lanes; elsewhere only the baseline exists.
    if (!avx2LanesAvailable()) GTEST_SKIP() << "no AVX2 lanes on this processor or build";
    if (std::getenv("AURIVELLE_LANES")) GTEST_SKIP() << "the environment chooses the lanes";
    EXPECT_EQ(voiceLaneIsa(), LaneIsa::avx2);
    forceBaselineLanes(true);
    EXPECT_EQ(voiceLaneIsa(), LaneIsa::baseline);
    forceBaselineLanes(false);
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
