// The plug-in tells the render where its next event is due, so the render
// runs the voices ahead between events; every event must still act on its
// own sample: the output is the one the sample-by-sample reference gives.
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/render/reference/reference_render.h"
#include "tools/host/plugin_host.h"

#include <array>
#include <cmath>
#include <fstream>

namespace {

constexpr int kBlock = 512;
constexpr int kBlocks = 60;

struct TimedMidi {
    int frame;
    std::array<uint8_t, 3> bytes;
};

// Chords, a bass line below the split, bend, an unbound controller, a
// program change and releases, at odd frames inside and across blocks.
std::vector<TimedMidi> song() {
    std::vector<TimedMidi> events = {
        {3, {0x90, 60, 100}},    {3, {0x90, 64, 90}},     {517, {0x90, 67, 80}},  {1030, {0x90, 40, 110}},
        {2047, {0xE0, 0, 90}},   {2048, {0xB0, 1, 64}},   {4100, {0x80, 64, 0}},  {6000, {0x90, 43, 100}},
        {6001, {0x80, 40, 0}},   {9000, {0xC0, 3, 0}},    {9001, {0x90, 72, 127}}, {15000, {0x80, 60, 0}},
        {15000, {0x80, 67, 0}},  {16383, {0xB0, 123, 0}}, {20000, {0x90, 48, 60}}, {25000, {0x80, 48, 0}},
    };
    return events;
}

// The plug-in's own blocks, or the reference render of the same events
// through what the plug-in's render sees of it.
std::vector<float> render(VstSynth& synth, bool reference) {
    const std::vector<TimedMidi> events = song();
    std::vector<float> out(size_t(kBlock * kBlocks) * 2);
    std::vector<float> left(kBlock), right(kBlock);
    synth.resume();
    for (int block = 0; block < kBlocks; ++block) {
        ::host::EventList list;
        for (const TimedMidi& e : events)
            if (e.frame / kBlock == block) list.addMidi(e.frame % kBlock, e.bytes[0], e.bytes[1], e.bytes[2]);
        synth.processEvents(list.events());
        float* outs[2] = {left.data(), right.data()};
        if (reference) renderSampleBySample(synth.synthEngine(), synth.renderHost(), outs, kBlock);
        else synth.processReplacing(nullptr, outs, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            out[size_t(2 * (block * kBlock + i))] = left[size_t(i)];
            out[size_t(2 * (block * kBlock + i) + 1)] = right[size_t(i)];
        }
    }
    return out;
}

} // namespace

class Stretches : public SynthTest {};

TEST_F(Stretches, EventsActOnTheirOwnSampleWhenTheVoicesRunAhead) {
    {
        std::ifstream bank(AURIVELLE_BUNDLE_DEFAULT "/default.fxb", std::ios::binary);
        std::ofstream copy(moduleFile("default.fxb"), std::ios::binary);
        copy << bank.rdbuf();
    }
    const std::vector<float> reference = render(make(), true);
    const std::vector<float> ahead = render(make(), false);

    double energy = 0.0;
    for (float v : reference) energy += double(v) * v;
    ASSERT_GT(std::sqrt(energy / double(reference.size())), 1e-3);
    size_t firstDifference = reference.size();
    for (size_t i = 0; i < reference.size() && firstDifference == reference.size(); ++i)
        if (reference[i] != ahead[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, reference.size()) << "first difference at frame " << firstDifference / 2;
}
