// The LV2 module and the VST module are one instrument: the same MIDI file,
// program and block size give the same samples.
#include "platform/os/files.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/plugin/signal.h"
#include "tools/host/plugin_host.h"
#include "tools/render/midi_file.h"
#include "tools/render/song_render.h"

#include <algorithm>

namespace {

constexpr int32_t kRate = 44100;
constexpr uint32_t kBlock = 512;
constexpr int64_t kFrames = 6 * kRate;

std::vector<TimedMidi> demoSong(uint8_t program) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(os::readFile(std::string(AURIVELLE_SOURCE_DIR) + "/assets/demo/demo.mid", bytes));
    tool::MidiSong song;
    std::string error;
    EXPECT_TRUE(tool::parseMidiFile(bytes.data(), bytes.size(), song, error)) << error;
    std::vector<TimedMidi> events;
    if (program) events.push_back({0, {0xC0, program, 0}});
    for (const tool::ScheduledMessage& m : tool::scheduleMessages(song, kRate))
        if (m.frame < kFrames) events.push_back({m.frame, {m.bytes[0], m.bytes[1], m.bytes[2]}});
    return events;
}

Stereo renderVst(const std::vector<TimedMidi>& events) {
    host::HostSettings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    std::string error;
    const std::string module = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/Aurivelle.so";
    auto plugin = host::PluginHost::load(module, error, settings);
    EXPECT_TRUE(plugin) << error;
    Stereo out;
    if (!plugin) return out;
    plugin->start();
    out.left.resize(kFrames);
    out.right.resize(kFrames);
    for (int64_t at = 0; at < kFrames; at += kBlock) {
        const int32_t n = int32_t(std::min<int64_t>(kBlock, kFrames - at));
        host::EventList list;
        for (const TimedMidi& e : events)
            if (e.frame >= at && e.frame < at + n) list.addMidi(int32_t(e.frame - at), e.bytes[0], e.bytes[1], e.bytes[2]);
        plugin->processEvents(list.events());
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        plugin->processReplacing(outputs, n);
    }
    return out;
}

} // namespace

TEST(Lv2MatchesVst, TheDemoSongRendersToTheSameSamples) {
    PrivateUserData user;
    Lv2World world;
    ASSERT_NE(world.plugin, nullptr);
    for (uint8_t program : {uint8_t(0), uint8_t(12)}) {
        const std::vector<TimedMidi> song = demoSong(program);
        ASSERT_GT(song.size(), 10u);
        Stereo vst = renderVst(song);

        // The host's ports start where the plug-in's first program stands, as
        // after loading that program's preset; a program change comes as MIDI.
        Lv2Instance lv2(world, kRate, kBlock);
        ASSERT_TRUE(lv2.ok());
        std::vector<uint8_t> bytes = lv2.bank();
        ASSERT_EQ(bytes.size(), sizeof(SynthBank));
        auto bank = std::make_unique<SynthBank>();
        std::memcpy(bank.get(), bytes.data(), bytes.size());
        for (int i = 0; i < kParameterTableSize; ++i) lv2.controls[i] = parameterValueIn(*bank, 0, i);
        Stereo out = lv2.render(kFrames, kBlock, song);

        ASSERT_GT(rms(vst.left, 0, size_t(kFrames)), 1e-3) << int(program);
        EXPECT_TRUE(out.left == vst.left && out.right == vst.right) << "program " << int(program);
    }
}

// A host that starts a new instance with every port at its declared default
// must not overwrite the first program with those defaults: the instance
// plays the shipped bank's first program, as the VST module does.
TEST(Lv2MatchesVst, PortsLeftAtTheirDefaultsKeepTheFirstProgram) {
    PrivateUserData user;
    Lv2World world;
    ASSERT_NE(world.plugin, nullptr);
    const std::vector<TimedMidi> song = demoSong(0);
    Stereo vst = renderVst(song);
    Lv2Instance lv2(world, kRate, kBlock);
    ASSERT_TRUE(lv2.ok());
    Stereo out = lv2.render(kFrames, kBlock, song);
    ASSERT_GT(rms(vst.left, 0, size_t(kFrames)), 1e-3);
    EXPECT_TRUE(out.left == vst.left && out.right == vst.right);
}
