#include "render/sample_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/parameter_index.h"
#include "autocorrelation.h"

namespace {

class FakeHost : public RenderHost {
public:
    float values[kParameterCount] = {};
    void processDueEvents(int32_t) override {}
    float parameterValue(int32_t index) const override { return values[index]; }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return 44100.0f; }
    void setSampleRate(float) override {}
    void eventsDone() override {}
};

struct Built {
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine>();
    FakeHost host;
    Built() {
        EXPECT_TRUE(synth->build(44100.0, 44100.0));
        host.values[kParamStages] = 0.75f;
        host.values[kParamHP] = 0.327f;
        host.values[kParamEnvRelease] = 0.4f;
    }
    Effects& fx() { return synth->effects; }
};

void runEffects(Effects& fx, int samples) {
    for (int n = 0; n < samples; ++n) {
        float frame[2] = {0.3f * ((n % 50) < 25 ? 1.0f : -1.0f), 0.0f};
        processChorus(fx, frame);
        processPhaser(fx, frame, 0.75f);
        processReverb(fx, frame);
    }
}

} // namespace

TEST(SampleRate, FortyEightKilohertzAfterABuildAt44100) {
    Built b;
    ASSERT_TRUE(setEngineSampleRate(*b.synth, b.host, 48000.0f));
    Effects& fx = b.fx();
    EXPECT_EQ(b.synth->engine.engineSampleRate, 48000.0);
    EXPECT_EQ(fx.chorus.slowLfoDelay, 18604);
    EXPECT_EQ(fx.chorus.fastLfoDelay, 2461);
    EXPECT_NEAR(fx.springDelay.delay, 4363.6f, 0.05f);
    EXPECT_EQ(fx.springDelay.size, 24000 + 1);
    // The room's lengths follow the rate: each 44.1 kHz length (465, 1649
    // and 578 samples here) as long in seconds, to the nearest sample.
    auto at48 = [](int samples) { return static_cast<int>(std::lround(samples * 48000.0 / 44100.0)); };
    EXPECT_EQ(fx.reverb.combL[0].size, at48(465));
    EXPECT_EQ(fx.reverb.combR[7].size, at48(1649));
    EXPECT_EQ(fx.reverb.allpassR[0].size, at48(578));
    EXPECT_EQ(fx.shelf.sampleRate, 48000.0f);
    EXPECT_EQ(fx.shelf.stepInterval, static_cast<int>(48000.0f * 0.011111111f));
    EXPECT_EQ(fx.phaser.sampleRate, 48000.0f);
    ToneStage stageAt48;
    stageAt48.configure(48000.0);
    EXPECT_EQ(fx.leftToneStage.f1, stageAt48.f1);
    EXPECT_EQ(fx.rightToneStage.k1, stageAt48.k1);
}

TEST(SampleRate, RatesOutsideTheShelfAndPhaserRangeLeaveThemUnchanged) {
    Built b;
    Effects& fx = b.fx();
    float shelfCoefficient = fx.shelf.shelfCoefficients[20][1];
    ASSERT_TRUE(setEngineSampleRate(*b.synth, b.host, 500000.0f));
    EXPECT_EQ(fx.shelf.sampleRate, 44100.0f);
    EXPECT_EQ(fx.shelf.stepInterval, 490);
    EXPECT_EQ(fx.shelf.shelfCoefficients[20][1], shelfCoefficient);
    EXPECT_EQ(fx.phaser.sampleRate, 44100.0f);
    // The rest follows 500000, with the slow ring held to its buffer.
    EXPECT_EQ(b.synth->engine.engineSampleRate, 500000.0);
    EXPECT_EQ(fx.chorus.fastLfoDelay, static_cast<int>(500000.0 * 120.0 * 0.00042735042735042735));
    EXPECT_EQ(fx.chorus.slowLfoDelay, kDelayBCapacity);
    EXPECT_DOUBLE_EQ(b.synth->render.monoToneStage.sampleRate1, 500000.0);
    runEffects(fx, 2000);
}

TEST(SampleRate, RatesBelow8000AndNonNumbersAreRefusedBeforeAnything) {
    for (float rate : {0.0f, -48000.0f, NAN, INFINITY, 1e-30f, 10.0f, 1000.0f, 7999.0f}) {
        Built b;
        EXPECT_FALSE(setEngineSampleRate(*b.synth, b.host, rate)) << rate;
        EXPECT_EQ(b.synth->engine.engineSampleRate, 44100.0);
        EXPECT_EQ(b.fx().chorus.slowLfoDelay, static_cast<int>(44100.0 * 120.0 * 0.0032299741064797994));
        EXPECT_EQ(b.synth->render.monoToneStage.sampleRate1, 44100.0);
    }
}

TEST(SampleRate, TheSameRateStillRestartsEverything) {
    Built b;
    Effects& fx = b.fx();
    fx.chorus.setOn(1.0f);
    fx.chorus.setDepthSlow(1.0f);
    applyReverbMix(fx, 0.5f);
    b.synth->engine.voiceEnv[3].trigger(100, 60);
    for (int n = 0; n < 100; ++n) b.synth->engine.voiceEnv[3].tick();
    runEffects(fx, 5000);
    ASSERT_NE(fx.chorus.slowChorusLfo.lfoCounter, 0);

    ASSERT_TRUE(setEngineSampleRate(*b.synth, b.host, 44100.0f));
    EXPECT_EQ(b.synth->engine.voiceEnv[3].stage, kStageRelease);
    EXPECT_EQ(fx.chorus.slowChorusLfo.lfoCounter, 0);
    EXPECT_EQ(fx.chorus.fastChorusLfo.lfoSmoothed, 0.0f);
    for (int k = 0; k < kReverbCombs; ++k) {
        const CombFilter& c = fx.reverb.combL[k];
        for (int i = 0; i < c.size; ++i) ASSERT_EQ(c.buffer[i], 0.0f);
    }
    for (const FractionalDelay* d : {&fx.chorus.chorusTap[0], &fx.springDelay}) {
        for (float v : d->buffer) ASSERT_EQ(v, 1e-28f);
    }
}

TEST(SampleRate, ToneStagesAndPreFiltersFollowTheParameterValues) {
    Built b;
    b.host.values[kParamHP] = 0.5f;
    ASSERT_TRUE(setEngineSampleRate(*b.synth, b.host, 96000.0f));
    const ToneStage& mono = b.synth->render.monoToneStage;
    // Tuned for the new rate at the "HP" value.
    ToneStage expected;
    expected.configure(96000.0);
    expected.retune(0.5);
    EXPECT_EQ(mono.f1, expected.f1);
    EXPECT_EQ(mono.f2, expected.f2);
    EXPECT_EQ(mono.mix.highFromBand, expected.mix.highFromBand);

    // "Stages" 0.75: a low-pass at 4000 - 3500 * 0.25 = 3125 Hz with Q 0.8,
    // which passes its corner at a gain of Q.
    Effects& fx = b.fx();
    fx.phaser.applyPending();
    for (const VoiceFilter& f : fx.phaser.phaserPreFilter) {
        EXPECT_NEAR(sineGain(f, 3125.0, 96000.0), 0.8, 0.01);
        EXPECT_NEAR(sineGain(f, 200.0, 96000.0), 1.0, 0.01);
    }
}
