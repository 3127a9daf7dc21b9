// A program change with notes held fades the sound out over a few
// milliseconds instead of cutting it in one sample, whether the host
// changes the program between blocks or a MIDI program change lands inside
// one.
#include <climits>
#include <cstring>
#include <gtest/gtest.h>

#include "engine/note_handling.h"
#include "platform/os/files.h"
#include "plugin/vst2/vst_synth.h"
#include "tests/render/listening.h"
#include "tests/render/shipped_bank_folder.h"

namespace {

vst::intptr answerHost(vst::AEffect*, int32_t opcode, int32_t, vst::intptr, void*, float) {
    if (opcode == vst::audioMasterVersion) return 2400;
    if (opcode == vst::audioMasterGetSampleRate) return 44100;
    return 0;
}

// Notes, and a program change at a position, as the MIDI dispatcher acts on them.
struct ChangeHost : RenderHost {
    VstSynth& synth;
    std::vector<int32_t> keys;
    int32_t changeAt = -1;  // 1-based position in the next block
    int32_t program = 0;

    explicit ChangeHost(VstSynth& s) : synth(s) {}
    void processDueEvents(int32_t position) override {
        SynthEngine& s = synth.synthEngine();
        for (int32_t key : keys) {
            s.engine.sleeping = 0;
            s.render.silenceCount = 0.0f;
            handleNote(s.engine, key, 100, true);
        }
        keys.clear();
        if (position == changeAt) {
            changeAt = -1;
            synth.setProgram(program);
        }
    }
    int32_t nextEventPosition(int32_t position) const override {
        if (!keys.empty()) return position;
        return changeAt >= position ? changeAt : INT32_MAX;
    }
    float parameterValue(int32_t index) const override { return synth.parameterValue(index); }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return 44100.0f; }
    void setSampleRate(float rate) override { synth.setSampleRate(rate); }
    void eventsDone() override {}
};

class ProgramChange : public ::testing::TestWithParam<int32_t> {
protected:
    ShippedBankFolder folder{"aurivelle-program-change"};
};

constexpr int32_t kChangeBlock = 40;  // the chord settles over the blocks before

// A held chord, the program changed at `at` in its block (0: between blocks,
// as a host does; -1: not at all).
std::vector<float> playChange(int32_t at) {
    VstSynth synth(&answerHost);
    synth.setSampleRate(44100.0f);
    synth.setProgram(0);
    ChangeHost host(synth);
    host.keys = {48, 55, 60, 64, 67};
    std::vector<float> out, left(512), right(512);
    float* buffers[2] = {left.data(), right.data()};
    for (int32_t block = 0; block < kChangeBlock + 20; ++block) {
        if (block == kChangeBlock && at >= 0) {
            host.program = 1;
            if (at == 0) synth.setProgram(1);
            else host.changeAt = at;
        }
        synth.synthEngine().renderBlock(host, buffers, 512);
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}

// Case: the position of the change within its block. Over the first half
// millisecond after the change the sound keeps the level the chord would
// have had without it, and no sample steps further than the chord's own.
TEST_P(ProgramChange, FadesTheHeldSoundOut) {
    const int32_t at = GetParam();
    const std::vector<float> out = playChange(at);
    const std::vector<float> unchanged = playChange(-1);
    const size_t change = kChangeBlock * 512 + static_cast<size_t>(at > 0 ? at - 1 : 0);
    ASSERT_GT(rmsOf(unchanged, change - 441, 441), 1e-3) << "the chord must sound";
    const double kept = rmsOf(out, change, 22) / rmsOf(unchanged, change, 22);
    EXPECT_GT(decibels(kept), -3.0) << "at " << at << ": the level drops by " << -decibels(kept) << " dB in 0.5 ms";
    const double steadyStep = largestStep(out, change - 4410, 4410);
    const double stepAfter = largestStep(out, change, 441);
    EXPECT_LE(stepAfter, 1.5 * steadyStep) << "at " << at << ": a step of " << decibels(stepAfter)
                                           << " dBFS against the chord's own " << decibels(steadyStep) << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(Positions, ProgramChange, ::testing::Values(0, 1, 200, 512));

}  // namespace
