// The VST3 and VST2 modules are one instrument: a song played through each
// gives the same samples, and the VST3 state loads into the VST2 module.
#include "instrument/parameter_catalogue.h"
#include "instrument/parameter_table.h"
#include "tests/plugin/signal.h"
#include "tests/vst3/vst3_fixture.h"
#include "tools/host/plugin_host.h"

#include <algorithm>
#include <cstring>

namespace vst3test {
namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kRate = 44100;
constexpr int64_t kFrames = 5 * kRate;

struct SongEvent {
    int64_t frame;
    uint8_t bytes[3];
};

// Chords, a bass line, a bend, the sustain pedal, a program change in the
// middle of a block, controller 123, and releases at odd frames.
std::vector<SongEvent> song() {
    std::vector<SongEvent> s = {
        {0, {0x90, 60, 90}},     {1, {0x90, 64, 80}},     {2, {0x90, 67, 85}},     {7, {0x90, 36, 110}},
        {20001, {0xB0, 64, 127}}, {20003, {0x80, 64, 0}},  {30011, {0xE0, 0, 80}},  {35017, {0xE0, 0, 64}},
        {40013, {0x80, 60, 40}},  {40015, {0x80, 67, 0}},  {44103, {0xB0, 64, 0}},  {50021, {0x80, 36, 0}},
        {66150, {0xC0, 5, 0}},    {66151, {0x90, 57, 100}}, {66153, {0x90, 62, 96}}, {70001, {0xD0, 90, 0}},
        {88201, {0x90, 38, 120}}, {110251, {0x80, 57, 0}}, {120007, {0xE0, 0, 20}}, {132301, {0xB0, 123, 0}},
        {150003, {0x90, 72, 70}}, {180009, {0x80, 72, 0}}, {200005, {0x80, 62, 0}}, {200007, {0x80, 38, 0}},
    };
    return s;
}

Stereo renderVst2(const std::vector<SongEvent>& events) {
    host::HostSettings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    std::string error;
    auto plugin = host::PluginHost::load(std::string(AURIVELLE_BUNDLE_DEFAULT) + "/Aurivelle.so", error, settings);
    EXPECT_TRUE(plugin) << error;
    Stereo out;
    if (!plugin) return out;
    plugin->start();
    out.left.resize(size_t(kFrames));
    out.right.resize(size_t(kFrames));
    for (int64_t at = 0; at < kFrames; at += kBlock) {
        const int32_t n = int32_t(std::min<int64_t>(kBlock, kFrames - at));
        host::EventList list;
        for (const SongEvent& e : events)
            if (e.frame >= at && e.frame < at + n) list.addMidi(int32_t(e.frame - at), e.bytes[0], e.bytes[1], e.bytes[2]);
        plugin->processEvents(list.events());
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        plugin->processReplacing(outputs, n);
    }
    return out;
}

// The same song as a VST3 host hands it over: notes as note events,
// controllers, pressure and bend through the MIDI mapping, the program
// through the program-change parameter.
Stereo renderVst3(Instance& plugin, const std::vector<SongEvent>& events) {
    Stereo out;
    for (int64_t at = 0; at < kFrames; at += kBlock) {
        const int32_t n = int32_t(std::min<int64_t>(kBlock, kFrames - at));
        EventList notes;
        ParameterChanges changes;
        for (const SongEvent& e : events) {
            if (e.frame < at || e.frame >= at + n) continue;
            const int32_t offset = int32_t(e.frame - at);
            const uint8_t status = e.bytes[0] & 0xF0;
            v3_param_id id = 0;
            if (status == 0x90) notes.noteOn(offset, e.bytes[1], e.bytes[2] / 127.0f);
            else if (status == 0x80) notes.noteOff(offset, e.bytes[1], e.bytes[2] / 127.0f);
            else if (status == 0xC0) changes.add(kProgramId, offset, e.bytes[1] / 127.0);
            else if (status == 0xB0 || status == 0xD0 || status == 0xE0) {
                const int16_t controller = status == 0xB0 ? e.bytes[1] : (status == 0xD0 ? 128 : 129);
                EXPECT_EQ(v3_cpp_obj(plugin.mapping)->get_midi_controller_assignment(plugin.mapping, 0, 0, controller, &id),
                          V3_OK);
                const double value = status == 0xB0   ? e.bytes[2] / 127.0
                                     : status == 0xD0 ? e.bytes[1] / 127.0
                                                      : (e.bytes[2] * 128 + e.bytes[1]) / 16383.0;
                changes.add(id, offset, value);
            }
        }
        EXPECT_EQ(plugin.process(n, &notes, &changes, out), V3_OK);
    }
    return out;
}

TEST(Vst3MatchesVst2, ASongPlaysTheSameSamplesInBothFormats) {
    PrivateFolders folders;
    Module module;
    ASSERT_TRUE(module.ok()) << module.error;
    const std::vector<SongEvent> events = song();
    const Stereo vst2 = renderVst2(events);
    Instance plugin(module, kRate, kBlock);
    ASSERT_TRUE(plugin.ok());
    const Stereo vst3 = renderVst3(plugin, events);
    ASSERT_EQ(vst3.left.size(), vst2.left.size());
    ASSERT_GT(rms(vst2.left, 0, size_t(kFrames)), 1e-3);
    size_t first = 0;
    while (first < vst2.left.size() && vst2.left[first] == vst3.left[first] && vst2.right[first] == vst3.right[first])
        ++first;
    EXPECT_EQ(first, vst2.left.size()) << "the formats part at frame " << first;
}

TEST(Vst3MatchesVst2, TheVst3StateLoadsIntoTheVst2Module) {
    PrivateFolders folders;
    Module module;
    ASSERT_TRUE(module.ok()) << module.error;
    Instance plugin(module);
    ASSERT_TRUE(plugin.ok());
    ParameterChanges changes;
    changes.add(kProgramId, 0, 9.0 / 127.0);
    changes.add(kParamVolume, 0, 0.37);
    Stereo none;
    ASSERT_EQ(plugin.process(0, nullptr, &changes, none), V3_OK);
    const std::vector<uint8_t> state = plugin.state();
    ASSERT_EQ(state.size(), 16u + size_t(kBankChunkSize));

    std::string error;
    auto vst2 = host::PluginHost::load(std::string(AURIVELLE_BUNDLE_DEFAULT) + "/Aurivelle.so", error);
    ASSERT_TRUE(vst2) << error;
    int32_t program = 0;
    std::memcpy(&program, state.data() + 8, 4);
    EXPECT_EQ(program, 9);
    std::vector<uint8_t> bank(state.begin() + 16, state.end());
    vst2->dispatch(vst::effSetChunk, 0, vst::intptr(bank.size()), bank.data());
    vst2->dispatch(vst::effSetProgram, 0, program);
    for (int32_t i = 0; i < kParameterCount; ++i)
        if (kParameterCatalogue[i].steps == 0) {
            EXPECT_DOUBLE_EQ(vst2->getParameter(i), plugin.normalised(v3_param_id(i))) << i;
        }
    void* chunk = nullptr;
    const vst::intptr size = vst2->dispatch(vst::effGetChunk, 0, 0, &chunk);
    ASSERT_EQ(size_t(size), bank.size());
    EXPECT_EQ(std::memcmp(chunk, bank.data(), bank.size()), 0);
}

} // namespace
} // namespace vst3test
