// The render as a listener hears it: a tail only decays, a voice ends
// without a tick, and a setting moved in steps glides instead of zipping.
#include <gtest/gtest.h>

#include <cstdio>

#include "render/effects.h"
#include "tests/render/listening.h"
#include "tests/render/render_fixture.h"

namespace {

constexpr double kRate = 44100.0;

void silenceBreathNoise(RenderRig& rig) {
    for (float& v : rig.synth->engine.noiseTable) v = 0.0f;
}

bool anyVoiceSounds(const EngineState& e) {
    for (const Envelope& env : e.voiceEnv)
        if (!env.idle()) return true;
    return !e.bassEnv.idle();
}

// The room reverb and the chorus on, a short release: the tail rings on
// well after the last voice ends.
void withTail(RenderRig& rig, float volume) {
    SynthEngine& s = *rig.synth;
    s.render.outputVolume = volume;
    for (Envelope& env : s.engine.voiceEnv) env.releaseMultiplier = envelopeReleaseMultiplier(0.0f, kRate);
    s.engine.breathEnv.releaseMultiplier = envelopeReleaseMultiplier(0.0f, kRate);
    s.effects.chorus.setOn(1.0f);
    s.effects.chorus.setDepthSlow(0.5f);
    s.effects.chorus.setDepthFast(0.3f);
    applyReverbSwitch(s.effects, 1.0f, kRate);
    applyReverbSize(s.effects, 1.0f);
    applyReverbMix(s.effects, 0.5f);
}

struct TailCase {
    float volume;
};

class TailOnlyDecays : public ::testing::TestWithParam<TailCase> {};

// From the release on, no 10 ms window of the output is louder than the one
// before it by more than the reverb's own swell of a dB or two; the moment
// the last voice ends is among them.
TEST_P(TailOnlyDecays, WhenTheLastVoiceEnds) {
    RenderRig rig(kRate);
    withTail(rig, GetParam().volume);
    for (int32_t key : {48, 55, 60, 64}) rig.play(key, 100);
    rig.render(22050);
    for (int32_t key : {48, 55, 60, 64}) rig.lift(key);
    const size_t released = rig.left.size();
    size_t endedAt = 0;
    for (int32_t n = 0; n < 44100; n += 64) {
        rig.render(64, 64);
        if (endedAt == 0 && !anyVoiceSounds(rig.synth->engine)) endedAt = rig.left.size();
    }
    ASSERT_GT(endedAt, released) << "the voices must end within the render";
    const size_t window = 441;
    double largestRise = -100.0;
    for (size_t at = released + window; at + window <= rig.left.size(); at += window) {
        const double before = rmsOf(rig.left, at - window, window);
        const double now = rmsOf(rig.left, at, window);
        if (before > 1e-6) largestRise = std::max(largestRise, decibels(now / before));
    }
    EXPECT_LT(largestRise, 3.0) << "volume " << GetParam().volume << ": the tail rises by " << largestRise
                                << " dB (the last voice ended " << endedAt - released << " samples after release)";
}

INSTANTIATE_TEST_SUITE_P(Volumes, TailOnlyDecays,
                         ::testing::Values(TailCase{0.26f}, TailCase{0.5f}, TailCase{1.0f}, TailCase{1.6f}));

// A voice at the end of its release: the step as it goes idle is no larger
// than the voice's own steps just before, at every key and release.
struct EndCase {
    int32_t key;
    float release;
    int32_t mode;
};

class VoiceEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(VoiceEnd, ReachesZeroWithoutAStep) {
    const EndCase c = GetParam();
    RenderRig rig(kRate);
    silenceBreathNoise(rig);
    rig.synth->engine.waveformMode = c.mode;
    for (Envelope& env : rig.synth->engine.voiceEnv) env.releaseMultiplier = envelopeReleaseMultiplier(c.release, kRate);
    rig.play(c.key, 100);
    rig.render(4410);
    rig.lift(c.key);
    size_t endedAt = 0;
    for (int32_t n = 0; n < 10 * 44100 && endedAt == 0; ++n) {
        rig.render(1, 1);
        if (!anyVoiceSounds(rig.synth->engine)) endedAt = rig.left.size();
    }
    ASSERT_GT(endedAt, 0u);
    rig.render(2000);
    // The signal's own steps over the 10 ms before its last 2 ms, and the
    // steps around the end.
    const double own = largestStep(rig.left, endedAt - 530, 441);
    const double atEnd = largestStep(rig.left, endedAt - 89, 400);
    EXPECT_LE(atEnd, 1.5 * own) << "key " << c.key << ", release " << c.release << ", mode " << c.mode
                                << ": a step of " << decibels(atEnd) << " dBFS against the voice's own "
                                << decibels(own) << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(Keys, VoiceEnd,
                         ::testing::Values(EndCase{36, 0.0f, 0}, EndCase{60, 0.0f, 0}, EndCase{84, 0.0f, 0},
                                           EndCase{60, 0.3f, 0}, EndCase{48, 0.0f, 1}, EndCase{60, 0.0f, 2}));

// A setting a host automates in steps of 64 samples: during the move, the
// output bends no more sharply against its level than the steady sound
// does before and after it.
struct MoveCase {
    const char* name;
    void (*set)(SynthEngine&, float);
    float from, to;
    double rate;
};

void setWide(SynthEngine& s, float v) { s.effects.chorus.setWidth(v); }
void setDryAdd(SynthEngine& s, float v) { s.effects.chorus.setDryAdd(v); }
void setVolume(SynthEngine& s, float v) { s.render.outputVolume = v; }
void setViola(SynthEngine& s, float v) { s.engine.sectionLevel[kLevelViola] = v; }
void setPresence(SynthEngine& s, float v) { s.render.presenceAmount = v; }
void setMix(SynthEngine& s, float v) { applyReverbMix(s.effects, v); }

class SteppedAutomation : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SteppedAutomation, Glides) {
    const MoveCase c = GetParam();
    RenderRig rig(c.rate);
    if (c.rate != kRate) {
        rig.host.rate = static_cast<float>(c.rate);
        rig.render(64);
        applyTestProgram(*rig.synth);
    }
    silenceBreathNoise(rig);
    SynthEngine& s = *rig.synth;
    // One viola voice, the chorus without its sweep: only the setting moves.
    for (auto& sw : s.engine.sectionSwitch) sw = 0.0f;
    s.engine.sectionSwitch[kSwitchViola] = 1.0f;
    s.effects.chorus.setOn(1.0f);
    if (std::string(c.name) == "Mix") {
        applyReverbSwitch(s.effects, 1.0f, c.rate);
        applyReverbSize(s.effects, 0.2f);
    }
    c.set(s, c.from);
    rig.play(45, 100);
    const auto second = static_cast<int32_t>(c.rate);
    const auto window = static_cast<size_t>(c.rate * 0.002);
    rig.render(second / 2);
    const size_t steadyFrom = rig.left.size() - static_cast<size_t>(second / 5);
    const double before = largestRelativeBend(rig.left, steadyFrom, static_cast<size_t>(second / 5), window);
    const size_t moveFrom = rig.left.size();
    constexpr int32_t kSteps = 2;  // a coarse automation lane: large steps
    for (int32_t k = 1; k <= kSteps; ++k) {
        c.set(s, c.from + (c.to - c.from) * static_cast<float>(k) / kSteps);
        rig.render(64, 64);
    }
    rig.render(second / 20);
    const double moving = largestRelativeBend(rig.left, moveFrom, rig.left.size() - moveFrom, window);
    // The steady sound at the new setting, once it has settled, counts too.
    rig.render(second / 10);
    const size_t settled = rig.left.size();
    rig.render(second / 5);
    const double after = largestRelativeBend(rig.left, settled, rig.left.size() - settled - window, window);
    const double steady = std::max(before, after);
    EXPECT_LT(moving, 1.5 * steady) << c.name << " at " << c.rate << " Hz: bends of " << decibels(moving)
                                    << " dB (against the level) where the steady sound has " << decibels(steady) << " dB";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SteppedAutomation,
    ::testing::Values(MoveCase{"Wide", setWide, 1.0f, 2.0f, 96000.0}, MoveCase{"Wide", setWide, 2.0f, 1.0f, 44100.0},
                      MoveCase{"DryAdd", setDryAdd, 0.0f, 1.0f, 44100.0},
                      MoveCase{"Volume", setVolume, 0.1f, 0.8f, 44100.0},
                      MoveCase{"Viola", setViola, 0.1f, 0.9f, 44100.0},
                      MoveCase{"Brigthness", setPresence, 0.0f, 1.0f, 44100.0},
                      MoveCase{"Mix", setMix, 0.0f, 1.0f, 44100.0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        return std::string(info.param.name) + "At" + std::to_string(static_cast<int>(info.param.rate));
    });

}  // namespace
