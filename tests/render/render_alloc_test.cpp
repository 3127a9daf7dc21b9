// Counts every allocation made through operator new while the render runs.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "tests/support/allocation_counter.h"

using allocation_counter::allocations;
using allocation_counter::counting;

// Switches on the sections, chorus, phaser, reverb and spring together, so that one run per
// waveform mode covers their code on the audio path.
TEST(RenderAllocation, NoneOnTheAudioPath) {
    for (int32_t mode = 0; mode < 3; ++mode) {
        RenderRig rig;
        SynthEngine& s = *rig.synth;
        for (auto& sw : s.engine.sectionSwitch) sw = 1.0f;
        s.engine.waveformMode = mode;
        s.effects.chorus.setOn(1.0f);
        s.effects.phaserOn = 1.0f;
        applyReverbSwitch(s.effects, 1.0f, 44100.0);
        applySpring(s.effects, 0.5f, 0.8f, 0.5f, 0.3f);
        rig.host.values[kParamStages] = 0.8f;
        rig.host.values[kParamHP] = 0.0f;
        // The output buffers get their full size before counting starts, so their own allocation
        // is not counted.
        rig.left.assign(8 * 512, 0.0f);
        rig.right.assign(8 * 512, 0.0f);

        allocations = 0;
        counting = true;
        // Blocks 2 and 5 send note-offs and the others note-ons. The positions 1 to 111 fall
        // inside the 512-sample block.
        for (int32_t block = 0; block < 8; ++block) {
            // Notes on, a bass change, notes off and controller 123 all on the audio thread.
            for (int32_t k = 0; k < 12; ++k) rig.host.note(1 + k * 10, 36 + block * 3 + k * 5, 100, block % 3 != 2);
            if (block == 5) allNotesOff(s.engine);
            float* out[2] = {rig.left.data() + block * 512, rig.right.data() + block * 512};
            s.renderBlock(rig.host, out, 512);
        }
        // Counting stops before the check so that the test framework's own allocations stay out of
        // the result.
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "mode " << mode;
    }
}

// Shows that the counter works, without which a count of zero on the audio path would prove
// nothing.
TEST(RenderAllocation, TheCounterSeesAllocations) {
    allocations = 0;
    counting = true;
    auto* p = new std::vector<float>(10);
    counting = false;
    delete p;
    // One allocation is the vector object and the other its ten floats.
    EXPECT_EQ(allocations.load(), 2);
}
