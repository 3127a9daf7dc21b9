#include <cmath>
#include <gtest/gtest.h>

#include "engine/note_handling.h"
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
    VoiceFilter expected;
    expected.design(440.0, rate, 0.3, kVoiceFilterHighPass);
    for (int i = 0; i < kVoiceSlots; ++i) {
        EXPECT_EQ(e->voiceFilters[i].b0, expected.b0);
        EXPECT_EQ(e->voiceFilters[i].a2, expected.a2);
        EXPECT_FLOAT_EQ(e->dcBlockers[i].pole, 1.0 - 2.0 * M_PI * 40.0 / rate);
        EXPECT_EQ(e->voiceOpA[i].sampleRate, 48000.0f);
        EXPECT_EQ(e->voiceOscB[i].sampleRate, 48000.0f);
        EXPECT_EQ(e->voiceOscA[i].table, e->waveTable);
        EXPECT_EQ(e->voiceEnv[i].sampleRate, rate);
    }
    EXPECT_EQ(e->bassEnv.attackStep, static_cast<float>(e->bassEnv.peak / (0.1f * rate)));
}

TEST(EngineBuild, SharedOnePoleCoefficients) {
    const double rate = 48000.0;
    auto e = builtEngine(rate);
    // Slot filters keep the coefficient of 800 Hz at 44100 Hz, with the engine rate stored.
    EXPECT_FLOAT_EQ(e->onePoleBank[0].coefficient, 6.28319f * 800.0f / 44100.0f);
    EXPECT_EQ(e->onePoleBank[0].sampleRate, 48000.0f);
    EXPECT_FLOAT_EQ(e->onePoleBank[kPresenceFilterSlot].coefficient, 6.28319f * 0.1360544f);
    EXPECT_FLOAT_EQ(e->onePoleBank[kLowCutFilterSlot].coefficient, 6.28319f * 326.0f / 48000.0f);
    EXPECT_FLOAT_EQ(e->onePoleBank[kSpringToneFilterSlot].coefficient, 6.28319f * 2900.0f / 48000.0f);
    // The noise shaping left slot 1 at its last cutoff.
    EXPECT_FLOAT_EQ(e->onePoleBank[kNoiseShapingSlot].coefficient, 6.28319f * 250.0f / 48000.0f);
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
