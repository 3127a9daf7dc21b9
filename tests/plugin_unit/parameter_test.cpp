#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/support/play_midi.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

class Parameters : public SynthTest {
protected:
    Parameters() { setEditorFactory(&TestLink::make); }
    ~Parameters() override { setEditorFactory(nullptr); }
    float lastTold(int32_t index) {
        const auto& told = TestLink::last()->told();
        for (auto it = told.rbegin(); it != told.rend(); ++it)
            if (it->index == index) return it->value;
        return std::numeric_limits<float>::quiet_NaN();
    }
};

} // namespace

TEST_F(Parameters, ValuesAreClampedUnlessTheDescriptorSaysOtherwise) {
    VstSynth& synth = make();
    synth.setParameter(kParamVolume, 1.5f);
    EXPECT_EQ(synth.getParameter(kParamVolume), 1.0f);
    EXPECT_EQ(lastTold(kParamVolume), 1.0f);
    synth.setParameter(kParamVolume, -0.5f);
    EXPECT_EQ(synth.getParameter(kParamVolume), 0.0f);

    SynthBank bank = synth.bank();
    bank.descriptors[kParamVolume].unclamped = 1;
    synth.setChunk(&bank, sizeof bank, false);
    synth.setParameter(kParamVolume, 1.5f);
    EXPECT_EQ(synth.getParameter(kParamVolume), 1.5f);
    EXPECT_EQ(synth.synthEngine().render.outputVolume.load(), 1.5f);
}

TEST_F(Parameters, NonFiniteValuesNeverReachTheEngine) {
    VstSynth& synth = make();
    SynthBank bank = synth.bank();
    for (auto& d : bank.descriptors) d.unclamped = 1;
    synth.setChunk(&bank, sizeof bank, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        synth.setParameter(kParamVolume, bad);
        synth.setParameter(kParamHP, bad);
        synth.setParameter(kVoiceCountParameter, nan);
    }
    EXPECT_FLOAT_EQ(synth.getParameter(kParamVolume), 0.3f);
    EXPECT_TRUE(std::isfinite(synth.synthEngine().render.hpSmoothed));
    EXPECT_EQ(synth.synthEngine().engine.voiceCount, 43);
}

TEST_F(Parameters, UnclampedValuesStillGiveValidStepsAndModes) {
    VstSynth& synth = make();
    SynthBank bank = synth.bank();
    for (auto& d : bank.descriptors) d.unclamped = 1;
    synth.setChunk(&bank, sizeof bank, false);
    EngineState& e = synth.synthEngine().engine;
    synth.setParameter(kParamWaveform, 5.0f);
    EXPECT_EQ(e.waveformMode.load(), 2);
    synth.setParameter(kParamWaveform, -3.0f);
    EXPECT_EQ(e.waveformMode.load(), 0);
    float split = e.splitValue.load();
    synth.setParameter(kParamKSplit, 3.0f);
    synth.setParameter(kParamKSplit, -1.0f);
    EXPECT_EQ(e.splitValue.load(), split);
}

TEST_F(Parameters, VoiceCountFollowsItsLawAndStaysInRange) {
    VstSynth& synth = make();
    struct Case { float value; int32_t voices; } cases[] = {
        {0.0f, 6}, {0.5f, 25}, {1.0f, 44}, {2.0f, 44}, {-1.0f, 6},
        {std::numeric_limits<float>::infinity(), 44},
    };
    for (auto c : cases) {
        synth.setParameter(kVoiceCountParameter, c.value);
        EXPECT_EQ(synth.synthEngine().engine.voiceCount, c.voices) << c.value;
        EXPECT_EQ(synth.synthEngine().engine.polyNotes.capacity, c.voices) << c.value;
        EXPECT_EQ(lastTold(kVoiceCountParameter), c.value);
    }
    for (int i = 0; i < kParameterTableSize; ++i)
        EXPECT_FLOAT_EQ(synth.getParameter(i), kParameterInfo[i].defaultValue) << i;
}

// The filters follow the running average; the editor is told the value set,
// so a knob stays where the user put it.
TEST_F(Parameters, HpMovesHalfwayTowardEachValue) {
    VstSynth& synth = make();
    synth.synthEngine().render.hpSmoothed = 0.0f;
    synth.setParameter(kParamHP, 1.0f);
    EXPECT_EQ(synth.synthEngine().render.hpSmoothed, 0.5f);
    EXPECT_EQ(lastTold(kParamHP), 1.0f);
    synth.setParameter(kParamHP, 1.0f);
    EXPECT_EQ(synth.synthEngine().render.hpSmoothed, 0.75f);
    EXPECT_EQ(lastTold(kParamHP), 1.0f);
    EXPECT_EQ(synth.getParameter(kParamHP), 1.0f);
    const OnePole& lowCut = synth.synthEngine().engine.onePoleBank[kLowCutFilterSlot];
    EXPECT_FLOAT_EQ(lowCut.coefficient, (0.75f * 615.0f + 20.0f) * 6.28319f / 44100.0f);
    synth.setParameter(kParamHP, 0.827f);
    EXPECT_EQ(lastTold(kParamHP), 0.827f);
}

// Automation sends the current value again every block: only a new mode
// silences the voices.
TEST_F(Parameters, WaveformSilencesVoicesOnlyWhenTheModeChanges) {
    VstSynth& synth = make();
    EngineState& e = synth.synthEngine().engine;
    synth.setParameter(kParamWaveform, 0.0f);
    handleNote(e, 60, 100, true);
    handleNote(e, 64, 100, true);
    synth.setParameter(kParamWaveform, 0.0f);
    synth.setParameter(kParamWaveform, 0.2f);  // the same mode
    EXPECT_FALSE(e.voiceEnv[0].idle());
    EXPECT_FALSE(e.voiceEnv[1].idle());
    synth.setParameter(kParamWaveform, 0.5f);
    for (const Envelope& env : e.voiceEnv) EXPECT_TRUE(env.idle());
}

TEST_F(Parameters, SplitStepsAndReleasesTheBass) {
    VstSynth& synth = make();
    EngineState& e = synth.synthEngine().engine;
    synth.setParameter(kParamCelloSwitch, 1.0f);
    synth.setParameter(kParamKSplit, 0.45f);
    handleNote(e, 40, 100, true);
    for (int i = 0; i < 1000; ++i) e.bassEnv.tick();
    ASSERT_GT(e.bassEnv.level, 0.0f);
    // The step in force sent again leaves the bass sounding.
    const int32_t stage = e.bassEnv.stage;
    synth.setParameter(kParamKSplit, 0.5f);
    EXPECT_EQ(e.splitValue.load(), 0.75f);
    EXPECT_EQ(splitKey(e.splitValue.load()), 57);
    EXPECT_EQ(e.bassEnv.stage, stage);
    EXPECT_EQ(e.bassNotes.counter, 0);
    // A split that moves lets go of it.
    synth.setParameter(kParamKSplit, 0.9f);
    EXPECT_EQ(splitKey(e.splitValue.load()), 72);
    EXPECT_EQ(e.bassEnv.stage, kStageRelease);
    EXPECT_EQ(e.bassNotes.counter, -1);
}

TEST_F(Parameters, SectionSwitchesLandInTheirOwnOrder) {
    VstSynth& synth = make();
    EngineState& e = synth.synthEngine().engine;
    struct Case { int32_t index; int32_t slot; } cases[] = {
        {kParamViolaSwitch, kSwitchViola}, {kParamViolinSwitch, kSwitchViolin}, {kParamBrassSwitch, kSwitchBrass},
        {kParamHornSwitch, kSwitchHorn}, {kParamContrabassSwitch, kSwitchContrabass},
        {kParamCelloSwitch, kSwitchCello},
    };
    for (auto c : cases) {
        synth.setParameter(c.index, 0.25f);
        EXPECT_EQ(e.sectionSwitch[c.slot].load(), 0.25f) << c.index;
        synth.setParameter(c.index, 1.0f);
    }
    synth.setParameter(kParamViolinLevel, 1.0f);
    EXPECT_FLOAT_EQ(e.sectionLevel[kLevelViolin].load(), 0.4f);
}

TEST_F(Parameters, PanChangesOnlyTheStoredValueAndTheEditor) {
    VstSynth& synth = make();
    synth.setParameter(kParamPan, 0.9f);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamPan), 0.9f);
    EXPECT_FLOAT_EQ(lastTold(kParamPan), 0.9f);
}

TEST_F(Parameters, NothingIsStoredOrRenderedWhileInitialising) {
    bool checked = false;
    host.onSampleRateQuery = [&](vst::AEffect* effect) {
        effect->setParameter(effect, kParamVolume, 0.9f);
        std::vector<float> left(32, 7.0f), right(32, 7.0f);
        float* outs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outs, 32);
        for (int i = 0; i < 32; ++i) ASSERT_TRUE(left[i] == 7.0f && right[i] == 7.0f) << i;
        checked = true;
    };
    VstSynth& synth = make();
    EXPECT_TRUE(checked);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamVolume), 0.3f);
}

TEST_F(Parameters, NoteActivityFollowsTheHeldKeys) {
    VstSynth& synth = make();
    struct Step { uint8_t status, key, velocity; int32_t note, state; } steps[] = {
        {0x90, 60, 100, 60, 1}, {0x90, 64, 100, 64, 2}, {0x80, 60, 0, 64, 1},
        {0x90, 64, 0, 64, 0}, {0x91, 127, 1, 127, 1}, {0xB0, 123, 0, 127, 0},
    };
    for (auto s : steps) {
        playMidi(synth, s.status, s.key, s.velocity);
        EXPECT_EQ(synth.noteActivity().note, s.note) << int(s.key);
        EXPECT_EQ(synth.noteActivity().state, s.state) << int(s.key);
    }
}
