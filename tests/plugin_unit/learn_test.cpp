// MIDI learn as the dispatcher drives it: which control changes reach the
// editor's learn, and what the host hears of a learned controller.
#include "engine/parameter_index.h"
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/support/play_midi.h"

namespace {

class Learn : public SynthTest {
protected:
    Learn() {
        setEditorFactory(&TestLink::make);
        for (auto& entry : controllerMap) entry.store(kUnbound);
    }
    ~Learn() override {
        setEditorFactory(nullptr);
        for (auto& entry : controllerMap) entry.store(kUnbound);
    }
};

} // namespace

// Hosts send controllers 121 and 123 on stop: they must not take the learn.
TEST_F(Learn, ChannelModeMessagesNeverCompleteALearn) {
    VstSynth& synth = make();
    synth.core().armLearn(kParamDepth1);
    for (int controller : {120, 121, 123, 127}) playMidi(synth, 0xB0, uint8_t(controller), 0);
    EXPECT_EQ(synth.core().learnedParameterArmed(), kParamDepth1);
    EXPECT_TRUE(host.automated.empty());
    for (int i = 0; i < kParameterTableSize; ++i) EXPECT_EQ(controllerMap[i].load(), kUnbound) << i;

    playMidi(synth, 0xB3, 21, 127);
    EXPECT_EQ(controllerMap[kParamDepth1].load(), 21);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamDepth1), 1.0f);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0].index, kParamDepth1);
    EXPECT_FLOAT_EQ(host.automated[0].value, 1.0f);
}

// The host's record of a parameter follows every controller bound to it.
TEST_F(Learn, EveryBoundParameterReachesTheHostAsAutomation) {
    VstSynth& synth = make();
    controllerMap[kParamVolume].store(7);
    controllerMap[kParamBrigthness].store(7);
    playMidi(synth, 0xB0, 7, 64);
    ASSERT_EQ(host.automated.size(), 2u);
    EXPECT_EQ(host.automated[0].index, kParamVolume);
    EXPECT_EQ(host.automated[1].index, kParamBrigthness);
    for (auto& call : host.automated) EXPECT_FLOAT_EQ(call.value, 64.0f / 127.0f);
    playMidi(synth, 0xB0, 8, 64);  // nothing bound
    EXPECT_EQ(host.automated.size(), 2u);
}
