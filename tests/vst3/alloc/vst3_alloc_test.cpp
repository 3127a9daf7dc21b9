// Nothing the process call does allocates: notes, parameter points, the
// mapped controllers, a program change, and a block past the event list.
#include "tests/support/allocation_counter.h"
#include "tests/vst3/vst3_fixture.h"

namespace vst3test {
namespace {

TEST_F(Vst3Test, ProcessAllocatesNothing) {
    // Everything the host hands over is made before counting starts.
    EventList chords, flood;
    for (int16_t key = 48; key < 60; ++key) chords.noteOn(key, key, 0.7f);
    for (int32_t i = 0; i < 5000; ++i) {
        if (i % 2) flood.noteOff(i % 512, int16_t(60 + i % 12));
        else flood.noteOn(i % 512, int16_t(60 + i % 12), 0.5f);
    }
    ParameterChanges changes, program, outputs;
    for (int32_t offset = 0; offset < 512; offset += 64) changes.add(0, offset, offset / 512.0);
    changes.add(kPitchBendId, 100, 0.8);
    changes.add(kFirstMidiId + 64, 200, 1.0);
    changes.add(kFirstMidiId + 123, 500, 0.0);
    program.add(kProgramId, 300, 3.0 / 127.0);
    Stereo out;
    out.left.reserve(1 << 16);
    out.right.reserve(1 << 16);
    plugin->process(512, nullptr, nullptr, out);

    allocation_counter::allocations = 0;
    allocation_counter::counting = true;
    plugin->process(512, &chords, &changes, out, &outputs);
    plugin->process(512, &flood, nullptr, out);
    plugin->process(512, nullptr, &program, out);
    plugin->process(0, nullptr, &changes, out);
    for (int i = 0; i < 20; ++i) plugin->process(512, nullptr, nullptr, out);
    allocation_counter::counting = false;
    EXPECT_EQ(allocation_counter::allocations.load(), 0);
}

} // namespace
} // namespace vst3test
