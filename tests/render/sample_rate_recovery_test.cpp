// Whatever rates an instance went through, a valid rate afterwards sounds as
// a fresh instance does at that rate.
#include "render/sample_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render_fixture.h"

namespace {

constexpr int32_t kChord[] = {45, 57, 64, 69};  // bass A below the split, then A, E, A
constexpr double kA440 = 440.0;

// The test program with every effect and the bass voice in play.
void everythingOn(RenderRig& rig) {
    SynthEngine& s = *rig.synth;
    s.engine.sectionSwitch[kSwitchCello] = 1.0f;
    s.engine.sectionSwitch[kSwitchContrabass] = 1.0f;
    // The chorus runs with its taps held still, so that it bends no pitch.
    s.effects.chorus.setOn(1.0f);
    s.effects.chorus.setDepthSlow(0.0f);
    s.effects.chorus.setDepthFast(0.0f);
    s.effects.phaserOn = 1.0f;
    s.effects.reverbOn = 1.0f;
    rig.host.values[kParamStages] = 0.75f;
    rig.host.values[kParamMix] = 0.3f;
    rig.host.values[kParamSpring] = 0.5f;
    applySpring(s.effects, 0.5f, 0.3f, 0.5f, 0.5f);
    applyReverbMix(s.effects, 0.3f);
}

// The host sets a rate; the rig renders at it from then on.
bool changeRate(RenderRig& rig, float rate) {
    if (!setEngineSampleRate(*rig.synth, rig.host, rate)) return false;
    rig.host.rate = rate;
    return true;
}

struct Heard {
    double levelDb;  // while held
    double tailDb;   // the release, from 0.1 to 0.5 s after the keys are lifted
    double pitchHz;
    bool finite;
};

double levelDb(const RenderRig& rig, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(rig.left[i]) * rig.left[i] + double(rig.right[i]) * rig.right[i];
    return 10.0 * std::log10(sum / double(to - from) + 1e-30);
}

// What parameter application does with "Env-Release" for every envelope.
void applyEnvRelease(RenderRig& rig) {
    EngineState& e = rig.synth->engine;
    const float v = rig.host.values[kParamEnvRelease];
    for (Envelope& env : e.voiceEnv) env.releaseMultiplier = envelopeReleaseMultiplier(v, env.sampleRate);
    for (Envelope* env : {&e.bassEnv, &e.breathEnv}) env->releaseMultiplier = envelopeReleaseMultiplier(v, env->sampleRate);
}

// A chord of one second then half a second of release, as heard: the held
// level after the attack, the release level and the pitch of the A.
Heard heardIn(const RenderRig& rig, double rate) {
    Heard heard{0.0, 0.0, 0.0, true};
    for (size_t i = 0; i < rig.left.size(); ++i)
        heard.finite = heard.finite && std::isfinite(rig.left[i]) && std::isfinite(rig.right[i]);
    const size_t from = static_cast<size_t>(rate * 0.3);
    const size_t to = static_cast<size_t>(rate);
    heard.levelDb = levelDb(rig, from, to);
    heard.tailDb = levelDb(rig, static_cast<size_t>(rate * 1.1), static_cast<size_t>(rate * 1.5));
    std::vector<float> held(rig.left.begin() + static_cast<long>(from), rig.left.begin() + static_cast<long>(to));
    heard.pitchHz = peakFrequency(held, 0, rate, kA440);
    return heard;
}

// The chord for a second at the engine's rate, and what it sounded like.
Heard playChord(RenderRig& rig) {
    const double rate = rig.synth->engine.engineSampleRate;
    rig.left.clear();
    rig.right.clear();
    for (int32_t key : kChord) rig.play(key);
    rig.render(static_cast<int32_t>(rate));
    for (int32_t key : kChord) rig.lift(key);
    rig.render(static_cast<int32_t>(rate * 0.5));
    return heardIn(rig, rate);
}

// A short chord, to leave in the instance whatever playing at a rate leaves
// (at absurd rates a fraction of a second is more than a test can render).
bool briefChordStaysFinite(RenderRig& rig) {
    const double rate = std::min(rig.synth->engine.engineSampleRate, 1e6);
    rig.left.clear();
    rig.right.clear();
    for (int32_t key : kChord) rig.play(key);
    rig.render(static_cast<int32_t>(rate * 0.2));
    for (int32_t key : kChord) rig.lift(key);
    rig.render(static_cast<int32_t>(rate * 0.1));
    for (size_t i = 0; i < rig.left.size(); ++i)
        if (!std::isfinite(rig.left[i]) || !std::isfinite(rig.right[i])) return false;
    return true;
}

// What the plug-in does on resume: every voice and effect state silenced.
// The free-running pitch accumulators and the noise, in which any two
// instances differ, start aligned, so that only what the rates left behind
// can tell the instances apart.
Heard resumeAndPlay(RenderRig& rig) {
    rig.synth->resetVoices();
    EngineState& e = rig.synth->engine;
    for (double& phase : e.masterPhase) phase = 0.0;
    e.noiseIndex = 0;
    e.random.seed(1);
    return playChord(rig);
}

Heard freshAt(float rate) {
    RenderRig rig;
    everythingOn(rig);
    changeRate(rig, rate);
    return resumeAndPlay(rig);
}

double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

}  // namespace

TEST(SampleRateRecovery, AnySequenceOfRatesSoundsLikeAFreshInstanceAtTheLastRate) {
    struct Case {
        std::vector<float> rates;
        float last;
    } cases[] = {
        {{8000.0f}, 44100.0f},
        {{11025.0f, 16000.0f}, 44100.0f},
        {{22050.0f, 96000.0f}, 44100.0f},
        {{192000.0f, 8000.0f}, 44100.0f},
        {{500000.0f}, 44100.0f},
        {{768000.0f, 32000.0f}, 44100.0f},
        {{1e-30f, 10.0f, 100.0f, 1000.0f}, 44100.0f},  // refused: nothing changes
        {{384000.0f, 1000.0f, 8000.0f, 500000.0f, 48000.0f}, 44100.0f},
        {{1e6f, 1e30f}, 44100.0f},
        {{8000.0f, 22050.0f}, 96000.0f},  // a spring delay beyond the line's capacity
        {{11025.0f}, 48000.0f},
    };
    for (const Case& c : cases) {
        const Heard fresh = freshAt(c.last);
        ASSERT_TRUE(fresh.finite) << c.last;
        ASSERT_NEAR(cents(fresh.pitchHz, kA440), 0.0, 5.0) << c.last;

        RenderRig rig;
        everythingOn(rig);
        std::string path;
        for (float rate : c.rates) {
            path += std::to_string(static_cast<long>(rate)) + " ";
            const bool taken = changeRate(rig, rate);
            EXPECT_EQ(taken, rate >= 8000.0f) << path;
            if (!taken) continue;
            // A program applied at that rate, then the chord.
            changeRate(rig, rate);
            rig.synth->resetVoices();
            applyEnvRelease(rig);
            EXPECT_TRUE(briefChordStaysFinite(rig)) << path;
        }
        path += "then " + std::to_string(static_cast<long>(c.last));
        ASSERT_TRUE(changeRate(rig, c.last));
        const Heard after = resumeAndPlay(rig);
        EXPECT_TRUE(after.finite) << path;
        EXPECT_NEAR(after.levelDb, fresh.levelDb, 0.1) << path;
        EXPECT_NEAR(after.tailDb, fresh.tailDb, 0.1) << path;
        EXPECT_NEAR(cents(after.pitchHz, fresh.pitchHz), 0.0, 1.0) << path;
    }
}

TEST(SampleRateRecovery, EveryValidRateStaysFiniteAndInTune) {
    for (float rate : {8000.0f, 11025.0f, 22050.0f, 192000.0f, 500000.0f, 768000.0f}) {
        const Heard heard = freshAt(rate);
        EXPECT_TRUE(heard.finite) << rate;
        EXPECT_NEAR(cents(heard.pitchHz, kA440), 0.0, 5.0) << rate;
        EXPECT_GT(heard.levelDb, -40.0) << rate;
    }
}
