#include <cmath>
#include <gtest/gtest.h>

#include "engine/note_handling.h"
#include "tests/engine/filter_response.h"
#include "engine_fixture.h"

TEST(EngineBuild, VoicesIdleAndKeysUnheld) {
    auto e = builtEngine();
    for (int i = 0; i < kVoiceSlots; ++i) {
        EXPECT_EQ(e->voiceEnv[i].stage, kStageIdle) << i;
        EXPECT_EQ(e->voiceKeyState[i], -1) << i;
        EXPECT_EQ(e->voiceEnv[i].levelScaleAmount, -0.5f);
        EXPECT_EQ(e->voiceEnv[i].attackStep, 1.0f) << "attack 0";
    }
    EXPECT_TRUE(e->bassEnv.idle());
    EXPECT_TRUE(e->breathEnv.idle());
    EXPECT_EQ(e->sleeping, 1);
    EXPECT_EQ(e->initialising, 0);
    EXPECT_EQ(e->voiceCount, 43);
    EXPECT_EQ(e->polyNotes.capacity, 43);
    EXPECT_EQ(e->bassNotes.capacity, 1);
    EXPECT_EQ(e->pitchFactor.load(), 1.0);
}

TEST(EngineBuild, RateDependentObjects) {
    const double rate = 48000.0;
    auto e = builtEngine(rate);
    EXPECT_EQ(e->engineSampleRate, rate);
    EXPECT_EQ(e->operatorBandsRate, rate) << "the feedback modes' columns";
    for (int i = 0; i < kVoiceSlots; ++i) {
        EXPECT_EQ(e->voiceOscA[i].sampleRate, 48000.0f);
        EXPECT_EQ(e->voiceOscB[i].sampleRate, 48000.0f);
        EXPECT_EQ(e->voiceOscA[i].table, e->waveBands);
        EXPECT_EQ(e->voiceEnv[i].sampleRate, rate);
    }
    // Every voice filter a high-pass at 440 Hz, Q 0.3: the gain Q at the corner.
    for (int i : {0, 17, 43}) {
        auto slot = e->voiceFilters[i];
        VoiceFilter f{slot.b0, slot.b1, slot.b2, slot.a1, slot.a2};
        EXPECT_NEAR(measuredGainDb([&](float x) { return f.tick(x); }, 440.0, rate), 20.0 * std::log10(0.3), 0.05);
        EXPECT_NEAR(measuredGainDb([&](float x) { return f.tick(x); }, 110.0, rate),
                    prototypeHighPassDb(warpedFrequency(110.0, 440.0, rate), 0.3), 0.05);
    }
    // DC blockers with their corner at 40 Hz.
    for (int i : {0, 1}) {
        DcBlocker d = e->dcBlockers[i];
        EXPECT_NEAR(measuredGainDb([&](float x) { return d.tick(x); }, 40.0, rate), firstOrderHighPassDb(40.0, 40.0), 0.1);
        EXPECT_NEAR(measuredGainDb([&](float x) { return d.tick(x); }, 400.0, rate), 0.0, 0.1);
    }
    // The bass envelope's attack takes 0.1 s.
    e->bassEnv.trigger(127, 60);
    int samples = 0;
    while (e->bassEnv.stage == kStageAttack && samples < 100000) {
        e->bassEnv.tick();
        ++samples;
    }
    EXPECT_NEAR(samples, 0.1 * rate, 1.0);
}

TEST(EngineBuild, SharedOnePoleCorners) {
    // Built at 48 kHz. The slot filters keep the coefficient of 800 Hz at
    // 44.1 kHz, so their corner lies at 800 * 48000 / 44100 Hz; the low cut
    // and the noise shaping's last pass are set at the engine rate.
    const double rate = 48000.0;
    auto e = builtEngine(rate);
    auto lowPassDb = [&](int32_t slot, double hz) {
        OnePole f = e->onePoleBank[slot];
        f.state = 0.0f;
        return measuredGainDb([&](float x) { return f.tick(x) + kOnePoleOffset; }, hz, rate);
    };
    EXPECT_EQ(e->onePoleBank[0].sampleRate, 48000.0f);
    struct Case { int32_t slot; double corner; } cases[] = {
        {0, 800.0 * rate / 44100.0}, {kLowCutFilterSlot, 326.0}, {kNoiseShapingSlot, 250.0},
    };
    for (auto c : cases)
        for (double ratio : {0.25, 0.5, 1.0})
            EXPECT_NEAR(lowPassDb(c.slot, c.corner * ratio), firstOrderLowPassDb(c.corner * ratio, c.corner), 0.3)
                << c.slot << " at " << c.corner * ratio;
    // The presence split sits at 6 kHz at every rate, as at 44.1 kHz.
    auto e44 = builtEngine(44100.0);
    OnePole f = e44->onePoleBank[kPresenceFilterSlot];
    for (double hz : {1000.0, 3000.0, 6000.0})
        EXPECT_NEAR(measuredGainDb([&](float x) { return f.tick(x) + kOnePoleOffset; }, hz, 44100.0),
                    lowPassDb(kPresenceFilterSlot, hz), 0.15)
            << hz;
    // The spring tone filter, a gentle low-pass about 2.9 kHz.
    EXPECT_NEAR(lowPassDb(kSpringToneFilterSlot, 725.0), firstOrderLowPassDb(725.0, 2900.0), 0.3);
    EXPECT_LT(lowPassDb(kSpringToneFilterSlot, 2900.0), -1.5);
}

TEST(VoiceCount, SettingToSlots) {
    auto e = builtEngine();
    struct Case { float setting; int32_t voices; } cases[] = {
        {0.0f, 6}, {0.5f, 25}, {1.0f, 44}, {-3.0f, 6}, {7.0f, 44},
    };
    for (auto c : cases) {
        setVoiceCount(*e, c.setting);
        EXPECT_EQ(e->voiceCount, c.voices) << c.setting;
        EXPECT_EQ(e->polyNotes.capacity, c.voices) << c.setting;
        EXPECT_EQ(e->voiceCountSetting, c.setting);
    }
}

TEST(VoiceCount, ChangeKeepsTheSlotsThatStillPlay) {
    auto e = builtEngine();
    for (int key : {40, 41, 42}) handleNote(*e, key, 100, true);
    setVoiceCount(*e, 0.999f);  // still 44 after 43: a change
    EXPECT_EQ(e->polyNotes.capacity, 44);
    EXPECT_EQ(e->polyNotes.key[2], 30) << "key 42 keeps slot 2";
    EXPECT_EQ(e->polyNotes.usedCount, 3);
    setVoiceCount(*e, 0.0f);  // 6 slots
    EXPECT_EQ(e->polyNotes.key[0], 28);
    EXPECT_EQ(e->polyNotes.usedCount, 3);
}
