#include <gtest/gtest.h>

#include <cmath>

#include "engine/note_handling.h"
#include "engine_fixture.h"
#include "tests/engine/filter_response.h"

TEST(ShiftedKey, TopKeysSoundAnOctaveLower) {
    struct Case { int key; int shifted; } cases[] = {
        {11, kNoKey}, {12, 0}, {60, 48}, {96, 84}, {97, 73}, {85, 73}, {115, 91}, {116, kNoKey},
    };
    for (auto c : cases) EXPECT_EQ(shiftedKey(c.key), c.shifted) << c.key;
}

TEST(SplitKey, StepsLandBelowWholeNumbers) {
    const int expected[kSplitSteps] = {36, 44, 48, 57, 59, 68, 72, 80};
    for (int step = 0; step < kSplitSteps; ++step)
        EXPECT_EQ(splitKey(kSplitValues[step]), expected[step]) << step;
    EXPECT_EQ(kSplitValues[3], 0.75f);
    EXPECT_EQ(kSplitValues[0], 0.27272728f);
    EXPECT_EQ(kSplitValues[7], 1.2954545f);
}

namespace {

struct NoteFixture : ::testing::Test {
    std::unique_ptr<EngineState> e = builtEngine();

    void bassOn(bool cello, bool contrabass) {
        e->sectionSwitch[kSwitchCello] = cello ? 1.0f : 0.0f;
        e->sectionSwitch[kSwitchContrabass] = contrabass ? 1.0f : 0.0f;
    }
    void tickAll(int samples) {
        for (int n = 0; n < samples; ++n) {
            for (auto& env : e->voiceEnv) env.tick();
            e->bassEnv.tick();
            e->breathEnv.tick();
        }
    }
    int bassStackSize() const { return e->bassNotes.counter + 1; }
};

}  // namespace

TEST_F(NoteFixture, NoteOnSetsUpTheSlot) {
    e->sleeping = 1;
    handleNote(*e, 60, 100, true);
    EXPECT_EQ(e->sleeping, 0);
    EXPECT_EQ(e->voiceEnv[0].stage, kStageAttack);
    EXPECT_EQ(e->voiceEnv[0].scaleKey, 100);
    EXPECT_EQ(e->breathEnv.stage, kStageAttack);
    EXPECT_EQ(e->breathEnv.scaleKey, 60);
    EXPECT_EQ(e->voiceKeyState[0], 1);
    EXPECT_EQ(e->voiceOscA[0].column, 48);
    EXPECT_EQ(e->voiceOscB[0].column, 48);
    EXPECT_EQ(e->voiceSemitone[0], 0);
    EXPECT_EQ(e->voiceOctaveFactor[0], 16.0);
    // The voice filter: a high-pass, Q 0.3, an octave above the note (C5).
    const double c5 = 440.0 * std::pow(2.0, 3.0 / 12.0);
    EXPECT_NEAR(e->noteFilterFreq, c5, 1e-3);
    auto slot = e->voiceFilters[0];
    VoiceFilter f{slot.b0, slot.b1, slot.b2, slot.a1, slot.a2};
    EXPECT_NEAR(measuredGainDb([&](float x) { return f.tick(x); }, c5, 44100.0), 20.0 * std::log10(0.3), 0.05);
    EXPECT_NEAR(measuredGainDb([&](float x) { return f.tick(x); }, c5 / 2.0, 44100.0),
                prototypeHighPassDb(warpedFrequency(c5 / 2.0, c5, 44100.0), 0.3), 0.05)
        << "the fundamental is held down";
}

TEST_F(NoteFixture, IgnoredKeysChangeNothing) {
    bassOn(true, true);
    for (int key : {11, 116, 0, 127}) {
        handleNote(*e, key, 100, true);
        handleNote(*e, key, 0, false);
    }
    EXPECT_EQ(e->sleeping, 1);
    EXPECT_TRUE(e->voiceEnv[0].idle());
    EXPECT_TRUE(e->bassEnv.idle());
    EXPECT_EQ(bassStackSize(), 0);
}

TEST_F(NoteFixture, KeysSharingAShiftedKeyShareASlot) {
    handleNote(*e, 97, 100, true);
    tickAll(10);
    handleNote(*e, 85, 50, true);
    EXPECT_EQ(e->voiceEnv[1].stage, kStageIdle);
    EXPECT_EQ(e->voiceEnv[0].scaleKey, 50) << "the new velocity scales the peak";
    EXPECT_EQ(e->voiceOscA[0].column, 73);
}

TEST_F(NoteFixture, ReStruckKeyRetriggersFromItsLevel) {
    e->voiceEnv[0].attackTime = 0.01f;
    handleNote(*e, 60, 100, true);
    tickAll(100);
    float level = e->voiceEnv[0].level;
    handleNote(*e, 60, 100, true);
    EXPECT_EQ(e->voiceEnv[0].level, level);
    EXPECT_EQ(e->voiceEnv[0].stage, kStageAttack);
    EXPECT_TRUE(e->voiceEnv[1].idle());
}

TEST_F(NoteFixture, BreathFollowsTheHeldKeys) {
    handleNote(*e, 60, 100, true);
    handleNote(*e, 64, 100, true);
    tickAll(10);
    handleNote(*e, 60, 0, false);
    EXPECT_EQ(e->breathEnv.stage, kStageAttack) << "64 still held";
    EXPECT_EQ(e->voiceEnv[0].stage, kStageRelease);
    handleNote(*e, 64, 0, false);
    EXPECT_EQ(e->breathEnv.stage, kStageRelease);
}

TEST_F(NoteFixture, NoteOffForAnUnheldKeyChangesNothing) {
    handleNote(*e, 60, 100, true);
    tickAll(10);
    const Envelope voice = e->voiceEnv[0], breath = e->breathEnv;
    handleNote(*e, 62, 0, false);
    EXPECT_EQ(e->voiceKeyState[0], 1);
    EXPECT_EQ(e->breathEnv.stage, breath.stage);
    EXPECT_EQ(e->voiceEnv[0].stage, voice.stage);
    EXPECT_EQ(e->voiceEnv[0].level, voice.level);
}

TEST_F(NoteFixture, BassLegato) {
    bassOn(true, false);
    handleNote(*e, 40, 90, true);
    EXPECT_EQ(e->bassEnv.stage, kStageAttack);
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 4);
    EXPECT_EQ(e->voiceOctaveFactor[kBassSlot], 8.0);
    EXPECT_EQ(e->bassPitchChanged, 1);
    tickAll(100);
    float level = e->bassEnv.level;
    e->bassPitchChanged = 0;

    handleNote(*e, 43, 60, true);
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 7);
    EXPECT_EQ(e->bassPitchChanged, 1);
    EXPECT_EQ(e->bassEnv.level, level) << "no new attack";
    EXPECT_NEAR(e->bassEnv.velocityGain, 0.50220f, 1e-5f) << "(90/127)^2: the first key's velocity";

    e->bassPitchChanged = 0;
    handleNote(*e, 43, 0, false);
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 4);
    EXPECT_EQ(e->bassPitchChanged, 1);
    EXPECT_EQ(e->bassEnv.stage, kStageAttack);

    e->bassPitchChanged = 0;
    handleNote(*e, 40, 0, false);
    EXPECT_EQ(e->bassEnv.stage, kStageRelease);
    EXPECT_EQ(e->bassPitchChanged, 0);
}

TEST_F(NoteFixture, BassNoteOffForAnAbsentKeyDropsTheNewest) {
    bassOn(false, true);
    handleNote(*e, 40, 90, true);
    handleNote(*e, 43, 90, true);
    handleNote(*e, 30, 0, false);
    EXPECT_EQ(bassStackSize(), 1);
    EXPECT_EQ(e->bassNotes.topKey(), 40);
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 4);
}

TEST_F(NoteFixture, SplitKeyDecidesTheBass) {
    bassOn(true, true);
    e->splitValue = kSplitValues[1];  // split key 44
    handleNote(*e, 44, 100, true);
    EXPECT_EQ(bassStackSize(), 0);
    handleNote(*e, 43, 100, true);
    EXPECT_EQ(bassStackSize(), 1);
    EXPECT_FALSE(e->bassEnv.idle());
    EXPECT_FALSE(e->voiceEnv[1].idle()) << "43 also plays on the polyphonic voices";
}

TEST_F(NoteFixture, BassSwitchesOffStopNoteOnsButNotTheNoteOffsOfHeldKeys) {
    bassOn(true, false);
    handleNote(*e, 40, 100, true);
    handleNote(*e, 45, 100, true);
    tickAll(10);
    bassOn(false, false);
    handleNote(*e, 41, 100, true);
    handleNote(*e, 41, 0, false);
    EXPECT_EQ(bassStackSize(), 2) << "41 never reached the bass";
    handleNote(*e, 45, 0, false);
    EXPECT_EQ(bassStackSize(), 1);
    EXPECT_EQ(e->bassNotes.topKey(), 40);
    handleNote(*e, 40, 0, false);
    EXPECT_EQ(bassStackSize(), 0);
    EXPECT_EQ(e->bassEnv.stage, kStageRelease);
}

TEST_F(NoteFixture, LastSlotSharesThePitchWithTheBass) {
    setVoiceCount(*e, 1.0f);
    for (int k = 0; k < 43; ++k) handleNote(*e, 51 + k, 100, true);
    bassOn(true, false);
    handleNote(*e, 50, 100, true);  // slot 43 and the bass voice
    EXPECT_FALSE(e->voiceEnv[43].idle());
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 50 % 12);
    EXPECT_EQ(e->voiceOctaveFactor[kBassSlot], 16.0) << "the bass's 2^(50/12), not the voice's 2^(38/12)";
}

TEST_F(NoteFixture, AllNotesOffKeepsTheKeyStates) {
    bassOn(true, false);
    handleNote(*e, 40, 100, true);
    handleNote(*e, 60, 100, true);
    tickAll(10);
    allNotesOff(*e);
    EXPECT_EQ(e->voiceEnv[0].stage, kStageRelease);
    EXPECT_EQ(e->voiceEnv[1].stage, kStageRelease);
    EXPECT_EQ(e->bassEnv.stage, kStageRelease);
    EXPECT_EQ(e->breathEnv.stage, kStageRelease);
    EXPECT_EQ(e->polyNotes.key[0], kEmptyKey);
    EXPECT_EQ(bassStackSize(), 0);
    EXPECT_EQ(e->voiceKeyState[0], 1);
    EXPECT_EQ(e->voiceKeyState[1], 1);
    // A later note keeps the breath going while the stale key states show 1.
    handleNote(*e, 70, 100, true);
    handleNote(*e, 70, 0, false);
    EXPECT_EQ(e->breathEnv.stage, kStageAttack);
}

TEST_F(NoteFixture, FlushSilencesAndClearsEverySlot) {
    e->waveformMode = 0;
    handleNote(*e, 60, 100, true);
    tickAll(5);
    e->voiceFilters[0].tick(0.5f);
    e->voiceOscA[0].tick(0.4);
    e->voiceOscA[0].tick(0.45);
    ASSERT_NE(e->voiceOscA[0].output, 0.0f);
    e->onePoleBank[3].tick(0.5f);
    e->mixFrame[0] = 0.3f;
    flushVoiceSlots(*e);
    EXPECT_TRUE(e->voiceEnv[0].idle());
    EXPECT_EQ(e->voiceEnv[0].level, 0.0f);
    EXPECT_EQ(e->voiceFilters[0].y1, 0.0f);
    EXPECT_EQ(e->voiceFilters[0].x1, 0.0f);
    EXPECT_EQ(e->voiceOscA[0].storedPhase, 0.0);
    EXPECT_EQ(e->voiceOscA[0].output, 0.0f);
    EXPECT_EQ(e->voiceOscA[0].highpassState, 0.0f);
    EXPECT_EQ(e->onePoleBank[3].state, 0.0f);
    EXPECT_EQ(e->mixFrame[0], 0.0f);
    EXPECT_EQ(e->polyNotes.key[0], 48) << "the note list is not touched";
}

// A bass key let go below the top of the stack leaves the sounding pitch,
// so the pitch fade does not dip the bass for nothing.
TEST_F(NoteFixture, BassKeyLetGoBelowTheTopKeepsThePitch) {
    bassOn(true, false);
    handleNote(*e, 40, 90, true);
    handleNote(*e, 43, 90, true);
    e->bassPitchChanged = 0;
    handleNote(*e, 40, 0, false);
    EXPECT_EQ(e->bassNotes.topKey(), 43);
    EXPECT_EQ(e->voiceSemitone[kBassSlot], 7);
    EXPECT_EQ(e->bassPitchChanged, 0);
}

// Under the pedal a bass key struck again moves to the top once: lifting
// the pedal after its last release empties the stack.
TEST_F(NoteFixture, BassKeyStruckAgainUnderThePedalStandsOnceOnTheStack) {
    bassOn(true, false);
    setSustain(*e, true);
    handleNote(*e, 40, 90, true);
    handleNote(*e, 40, 0, false);
    handleNote(*e, 40, 90, true);
    EXPECT_EQ(bassStackSize(), 1);
    tickAll(100);
    handleNote(*e, 40, 0, false);
    EXPECT_EQ(e->bassEnv.stage, kStageAttack) << "held by the pedal";
    setSustain(*e, false);
    EXPECT_EQ(bassStackSize(), 0);
    EXPECT_EQ(e->bassEnv.stage, kStageRelease);
}
