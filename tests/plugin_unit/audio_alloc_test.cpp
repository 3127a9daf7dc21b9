// Counts every allocation made through operator new while the plug-in's
// audio thread works: events in, blocks out, learned controllers reported
// to the host, MIDI program changes and events kept past their block.
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/support/allocation_counter.h"
#include "tools/host/plugin_host.h"

using allocation_counter::allocations;
using allocation_counter::counting;

using AudioThread = SynthTest;

TEST_F(AudioThread, NeverAllocates) {
    VstSynth& synth = make();
    synth.resume();
    controllerMap[5].store(74);
    std::vector<::host::EventList> lists(12);
    std::vector<vst::VstEvents*> prepared;
    for (int b = 0; b < 12; ++b) {
        for (int k = 0; k < 8; ++k) lists[b].addMidi(k * 40, 0x90, uint8_t(40 + b * 3 + k * 5), 100);
        lists[b].addMidi(100, 0x80, uint8_t(40 + b * 3), 0);
        lists[b].addMidi(200, 0xB0, 74, uint8_t(b * 10));
        lists[b].addMidi(300, 0xE0, 0, uint8_t(b * 10));
        if (b == 6) lists[b].addMidi(400, 0xC0, 3, 0);
        if (b == 9) lists[b].addMidi(500, 0xB0, 123, 0);
        lists[b].addMidi(700, 0x90, 60, 100);  // beyond the block: kept for the next
        prepared.push_back(lists[b].events());
    }
    std::vector<float> left(512), right(512);
    float* outs[2] = {left.data(), right.data()};

    host.automated.reserve(1000);  // the host's own records are not the plug-in's
    allocations = 0;
    counting = true;
    for (vst::VstEvents* events : prepared) {
        synth.processEvents(events);
        synth.processReplacing(nullptr, outs, 512);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    controllerMap[5].store(kUnbound);
}
