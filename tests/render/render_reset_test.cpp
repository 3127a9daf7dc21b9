#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render_fixture.h"

namespace {

// A rig that has played for a while with the bass voice and chorus on.
void playAWhile(RenderRig& rig) {
    SynthEngine& s = *rig.synth;
    s.engine.sectionSwitch[kSwitchCello] = 1.0f;
    s.effects.chorus.setOn(1.0f);
    rig.host.values[kParamHP] = 0.0f;  // the body filter runs too
    rig.play(40);
    rig.play(60);
    rig.play(64);
    rig.render(4096);
}

}  // namespace

TEST(SynthEngineBuild, FallsBackTo44100) {
    for (double rate : {0.0, -1.0, 1e-30, 1000.0, 7999.0, double(NAN), double(INFINITY)}) {
        auto s = std::make_unique<SynthEngine>();
        ASSERT_TRUE(s->build(rate, rate));
        EXPECT_EQ(s->engine.engineSampleRate, 44100.0) << rate;
        EXPECT_EQ(s->engine.initialising, 0);
        EXPECT_EQ(s->engine.sleeping, 1);
        EXPECT_EQ(s->render.bassFadeLevel, 1.0f);
        EXPECT_EQ(s->render.bassFadeDone, 1);
        EXPECT_EQ(s->render.outputEnvelope, 0.0);
    }
}

TEST(SynthEngineBuild, StateVariableFiltersAsBuilt) {
    RenderRig rig(48000.0);
    const RenderState& r = rig.synth->render;
    // g = tan(pi * cutoff / 48000).
    struct Case { const StateVariableFilter* f; float hz; float k; } cases[] = {
        {&r.brassFilter, 5400.0f, 0.20000005f}, {&r.hornFilter, 1200.0f, 0.39999998f},
        {&r.celloFilter, 2800.0f, 1.0f},        {&r.contrabassFilter, 1900.0f, 0.6f},
        {&r.bodyFilter, 2100.0f, 1.14f},        {&r.toneFilter, 6450.0f, 1.4f},
    };
    for (auto c : cases) {
        EXPECT_NEAR(c.f->g, std::tan(M_PI * c.hz / 48000.0), 1e-6f) << c.hz;
        EXPECT_EQ(c.f->k, c.k) << c.hz;
        EXPECT_EQ(c.f->sampleRate, 48000.0f);
    }
}

TEST(ResetEffects, ClearsFiltersAndRings) {
    RenderRig rig;
    playAWhile(rig);
    SynthEngine& s = *rig.synth;
    RenderState& r = s.render;
    ASSERT_NE(r.celloFilter.s1, 0.0f);
    ASSERT_TRUE(std::any_of(r.bassPhaseRing.buffer.begin(), r.bassPhaseRing.buffer.end(),
                            [](float v) { return v != 0.0f; }));
    const int32_t celloBand = r.celloBand;
    const double bassBandHz = r.bassBandHz;
    const float lowCutState = s.engine.onePoleBank[kLowCutFilterSlot].state;
    const double follower = r.outputEnvelope;
    const double toneState = r.monoToneStage.lp2;

    s.resetEffects();
    for (const StateVariableFilter* f : {&r.brassFilter, &r.hornFilter, &r.celloFilter,
                                         &r.contrabassFilter, &r.bodyFilter, &r.toneFilter}) {
        EXPECT_EQ(f->s1, 0.0f);
        EXPECT_EQ(f->s2, 0.0f);
        EXPECT_EQ(f->s3, 0.0f);
        EXPECT_EQ(f->s4, 0.0f);
    }
    EXPECT_NEAR(r.bodyFilter.g, std::tan(M_PI * 4500.0 / 44100.0), 1e-6f);
    EXPECT_EQ(s.engine.onePoleBank[kPresenceFilterSlot].state, 0.0f);
    for (float v : r.bassPhaseRing.buffer) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(s.effects.chorus.fastChorusLfo.lfoCounter, 0);
    EXPECT_EQ(s.engine.mixFrame[0], 0.0f);
    // Left as they were; the bass's columns follow its pitch, which plays on.
    EXPECT_EQ(r.celloBand, celloBand);
    EXPECT_EQ(r.bassBandHz, bassBandHz);
    EXPECT_EQ(s.engine.onePoleBank[kLowCutFilterSlot].state, lowCutState);
    EXPECT_EQ(r.outputEnvelope, follower);
    EXPECT_EQ(r.monoToneStage.lp2, toneState);
    EXPECT_EQ(s.engine.sleeping, 0);
    EXPECT_FALSE(s.engine.voiceEnv[0].idle()) << "voices are not touched";
}

TEST(ResetVoices, SilencesVoicesAndTheBassButKeepsTheKeys) {
    RenderRig rig;
    playAWhile(rig);
    SynthEngine& s = *rig.synth;
    EngineState& e = s.engine;
    ASSERT_FALSE(e.bassEnv.idle());
    const Envelope breath = e.breathEnv;

    s.resetVoices();
    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        EXPECT_TRUE(e.voiceEnv[i].idle()) << i;
        EXPECT_EQ(e.voiceEnv[i].level, 0.0f) << i;
        EXPECT_EQ(e.voiceOscA.output[i], 0.0f) << i;
        EXPECT_EQ(e.voiceOscA.storedPhase[i], 0.0) << i;
        EXPECT_EQ(e.voiceFilters.y1[i], 0.0f) << i;
    }
    EXPECT_EQ(e.bassEnv.stage, kStageRelease);
    EXPECT_EQ(e.bassNotes.counter, -1);
    EXPECT_EQ(e.voiceKeyState[0], 1) << "key states follow the keys";
    EXPECT_EQ(e.polyNotes.key[0], 28) << "key 40 still holds slot 0";
    EXPECT_EQ(e.breathEnv.stage, breath.stage);
    EXPECT_EQ(e.breathEnv.level, breath.level);
    EXPECT_EQ(s.render.celloFilter.s1, 0.0f) << "effects reset too";

    // A waveform change flushes the same way but keeps the bass voice.
    rig.play(40);
    rig.render(512);
    s.flushVoices();
    EXPECT_TRUE(e.voiceEnv[0].idle());
    EXPECT_FALSE(e.bassEnv.idle());
}

namespace {

// A held A-major chord with the bass, chorus, phaser and reverb in play, its
// level in dB and the pitch of its A. The free-running pitch accumulators
// and the noise start aligned, so instances differ only in what they kept.
struct ChordSound {
    double levelDb;
    double pitchHz;
};

void withEffects(RenderRig& rig) {
    SynthEngine& s = *rig.synth;
    s.engine.sectionSwitch[kSwitchCello] = 1.0f;
    s.effects.chorus.setOn(1.0f);
    s.effects.phaserOn = 1.0f;
    s.effects.reverbOn = 1.0f;
    applyReverbMix(s.effects, 0.3f);
    applySpring(s.effects, 0.5f, 0.3f, 0.5f, 0.5f);
}

ChordSound resumeAndPlay(RenderRig& rig) {
    SynthEngine& s = *rig.synth;
    s.resetVoices();
    for (double& phase : s.engine.masterPhase) phase = 0.0;
    s.engine.noiseIndex = 0;
    s.engine.random.seed(1);
    rig.left.clear();
    rig.right.clear();
    for (int32_t key : {45, 57, 64, 69}) rig.play(key);
    rig.render(44100);
    double sum = 0.0;
    for (size_t i = 13230; i < rig.left.size(); ++i) sum += double(rig.left[i]) * rig.left[i];
    const double level = 10.0 * std::log10(sum / double(rig.left.size() - 13230) + 1e-30);
    return {level, peakFrequency(rig.left, 13230, 44100.0, 440.0)};
}

}  // namespace

TEST(ResetVoices, AfterAPoisonedRunSoundsLikeAFreshEngine) {
    RenderRig freshRig;
    withEffects(freshRig);
    const ChordSound fresh = resumeAndPlay(freshRig);
    ASSERT_GT(fresh.levelDb, -30.0);

    // What a damaged program can put into the engine before its values are
    // restored: each poisons the states downstream while it plays.
    struct Case {
        const char* what;
        void (*poison)(SynthEngine&);
    } cases[] = {
        {"NaN level", [](SynthEngine& s) { s.engine.sectionLevel[kLevelViola] = NAN; }},
        {"huge level", [](SynthEngine& s) { s.engine.sectionLevel[kLevelViola] = 1e30f; }},
        {"NaN pitch", [](SynthEngine& s) { s.engine.pitchFactor = NAN; }},
        {"huge presence", [](SynthEngine& s) { s.render.presenceAmount = 1e35f; }},
        {"huge volume", [](SynthEngine& s) { s.render.outputVolume = 1e30f; }},
    };
    for (const Case& c : cases) {
        RenderRig rig;
        withEffects(rig);
        c.poison(*rig.synth);
        rig.play(57);
        rig.play(64);
        rig.render(8192);
        rig.lift(57);
        rig.lift(64);
        rig.render(512);
        // The sane program comes back, then the host resumes.
        applyTestProgram(*rig.synth);
        rig.synth->engine.pitchFactor = 1.0;
        withEffects(rig);
        const ChordSound after = resumeAndPlay(rig);
        EXPECT_NEAR(after.levelDb, fresh.levelDb, 0.1) << c.what;
        EXPECT_NEAR(1200.0 * std::log2(after.pitchHz / fresh.pitchHz), 0.0, 1.0) << c.what;
    }
}
