// Programs that add the bass voice below the keyboard split: the last key
// with the bass and the first key without it sound at about one level.
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/engine/band_energy.h"
#include "engine/note_handling.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
// Largest accepted difference in either direction.
constexpr double kMaxStepDb = 6.0;

class SplitVoicing : public SynthTest {
protected:
    // The bank is copied before the test body first calls make(). If the shipped file is absent,
    // the assertion ends the setup and the test body does not run.
    void SetUp() override {
        const std::string shipped = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/default.fxb";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
        std::filesystem::copy_file(shipped, moduleFile("default.fxb"));
    }

    // Level in dB of one key held for 1.5 s, over its last half second.
    double keyLevel(int32_t program, int32_t key) {
        VstSynth& synth = make();
        synth.setProgram(program);
        synth.resume();
        // A note-on for the first MIDI channel at velocity 100. No note-off follows, so the key
        // stays down for the whole render.
        vst::VstMidiEvent on{};
        on.type = vst::kVstMidiType;
        on.midiData[0] = char(0x90);
        on.midiData[1] = char(key);
        on.midiData[2] = 100;
        vst::VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<vst::VstEvent*>(&on);
        synth.processEvents(&list);
        constexpr int32_t kBlock = 441;
        std::vector<float> left, right(kBlock), block(kBlock);
        // 150 blocks of 441 frames make 66150 frames, which is 1.5 s at kRate. Only the left
        // channel is collected; the right buffer is overwritten by each block.
        for (int32_t n = 0; n < 150; ++n) {
            float* outs[2] = {block.data(), right.data()};
            synth.processReplacing(nullptr, outs, kBlock);
            left.insert(left.end(), block.begin(), block.end());
        }
        // 22050 frames, so the measured window starts one second in and leaves the attack out.
        // kRate serves only this sum and does not set the synth's rate.
        const size_t half = static_cast<size_t>(0.5 * kRate);
        return rmsDb(left, left.size() - half, half);
    }

    // Reads the split from the engine after the program is selected, so the test follows the
    // bank's own value rather than a fixed key.
    int32_t splitOf(int32_t program) {
        VstSynth& synth = make();
        synth.setProgram(program);
        return splitKey(synth.synthEngine().engine.splitValue.load());
    }
};

}  // namespace

TEST_F(SplitVoicing, TheStepAtTheSplitStaysUnderSixDecibels) {
    for (const char* name : {"Cello Split", "Horns And Cello", "Full Orchestra", "Contrabass Drone Split"}) {
        VstSynth& synth = make();
        int32_t program = -1;
        // Looks programs up by name, so they may move within the bank. The search stops at the
        // first match, and a name not found leaves -1, which ends the whole test at the assertion
        // below.
        for (int32_t p = 0; p < 128 && program < 0; ++p) {
            char text[64] = {};
            synth.getProgramNameIndexed(0, p, text);
            if (std::strcmp(text, name) == 0) program = p;
        }
        ASSERT_GE(program, 0) << name;
        const int32_t split = splitOf(program);
        // The split key itself is the first one without the bass, so the two keys measured are
        // neighbours.
        const double withBass = keyLevel(program, split - 1), without = keyLevel(program, split);
        EXPECT_LT(std::fabs(withBass - without), kMaxStepDb)
            << name << " at split key " << split << ": " << withBass << " dB with the bass, " << without << " without";
    }
}
