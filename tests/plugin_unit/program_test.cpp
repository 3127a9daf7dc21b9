#include "engine/parameter_index.h"
#include "platform/os/settings.h"
#include "tests/plugin_unit/synth_fixture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using Programs = SynthTest;

// A chunk is the store's image at the call: the audio thread may change
// values while the host still reads it.
TEST_F(Programs, ChunksAreImagesOfTheStoreAtTheCall) {
    VstSynth& synth = make();
    synth.setParameter(kParamVolume, 0.6f);
    void* data = nullptr;
    ASSERT_EQ(synth.getChunk(&data, false), 26088);
    EXPECT_EQ(std::memcmp(data, &synth.bank(), 26088), 0);
    synth.setParameter(kParamVolume, 0.7f);
    SynthBank taken;
    std::memcpy(&taken, data, sizeof taken);
    EXPECT_EQ(taken.programs[0].values[kParamVolume], 0.6f);
    ASSERT_EQ(synth.getChunk(&data, true), 192);
    EXPECT_EQ(std::memcmp(data, &synth.bank().programs[0], 192), 0);
}

TEST_F(Programs, ShortProgramChunkReplacesItsBytesAndApplies) {
    VstSynth& synth = make();
    SynthProgram incoming = synth.bank().programs[0];
    std::strcpy(incoming.name, "Short");
    for (int i = 0; i < kParameterTableSize; ++i) incoming.values[i] = 0.25f;
    synth.setChunk(&incoming, 100, true);  // name and slots 0 to 18
    EXPECT_STREQ(synth.bank().programs[0].name, "Short");
    for (int i = 0; i <= 18; ++i) EXPECT_EQ(synth.getParameter(i), 0.25f) << i;
    for (int i = 19; i < kParameterTableSize; ++i)
        EXPECT_FLOAT_EQ(synth.getParameter(i), kParameterInfo[i].defaultValue) << i;
    EXPECT_EQ(synth.synthEngine().render.outputVolume.load(), 0.25f);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Programs, WrongSizesAreRefusedWithAMessage) {
    VstSynth& synth = make();
    std::vector<uint8_t> big(30000, 0x41);
    SynthBank before = synth.bank();
    synth.setChunk(big.data(), 193, true);
    synth.setChunk(big.data(), 26087, false);
    synth.setChunk(big.data(), -1, true);  // a huge size taken as unsigned
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Error!: Can't load preset, wrong file size!");
    EXPECT_EQ(messages[1], "Error!: Can't load bank, wrong file size!");
    EXPECT_EQ(messages[2], "Error!: Can't load preset, wrong file size!");
    EXPECT_EQ(std::memcmp(&before, &synth.bank(), sizeof before), 0);
}

TEST_F(Programs, BankRestoresByteForByteInAFreshInstance) {
    VstSynth& first = make();
    for (int p = 0; p < kProgramCount; ++p) {
        first.setProgram(p);
        char name[32];
        std::snprintf(name, sizeof name, "Program %d", p);
        first.setProgramName(name);
        for (int i = 0; i < kParameterTableSize; ++i) first.setParameter(i, float((p * 7 + i) % 11) / 10.0f);
    }
    first.setProgram(3);
    void* data = nullptr;
    int32_t size = first.getChunk(&data, false);
    std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    VstSynth& second = make();
    second.setChunk(saved.data(), size, false);
    EXPECT_EQ(std::memcmp(saved.data(), &second.bank(), saved.size()), 0);
    char name[32];
    second.getProgramName(name);
    EXPECT_STREQ(name, "Program 0");  // the current program stays selected
}

TEST_F(Programs, GlobalDescriptorKeepsItsValueAcrossPrograms) {
    VstSynth& synth = make();
    SynthBank bank = synth.bank();
    bank.descriptors[kParamVolume].perProgram = 0;
    bank.descriptors[kParamVolume].globalValue = 0.6f;
    synth.setChunk(&bank, sizeof bank, false);
    synth.setProgram(5);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamVolume), 0.6f);
    synth.setParameter(kParamVolume, 0.1f);
    synth.setProgram(9);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamVolume), 0.1f);
}

TEST_F(Programs, NamesCopiesAndIndexes) {
    VstSynth& synth = make();
    synth.setProgram(2);
    char longName[] = "A name far longer than twenty-three characters";
    synth.setProgramName(longName);
    char name[64];
    synth.getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(longName).substr(0, 23));
    synth.setParameter(kParamVolume, 0.77f);
    EXPECT_TRUE(synth.copyProgram(5));
    EXPECT_FALSE(synth.copyProgram(128));
    EXPECT_FALSE(synth.copyProgram(-1));
    EXPECT_EQ(synth.getProgram(), 2);
    EXPECT_EQ(std::memcmp(&synth.bank().programs[2], &synth.bank().programs[5], sizeof(SynthProgram)), 0);
    EXPECT_TRUE(synth.getProgramNameIndexed(0, 5, name));
    EXPECT_EQ(std::string(name), std::string(longName).substr(0, 23));
    EXPECT_TRUE(synth.getProgramNameIndexed(0, 127, name));
    EXPECT_STREQ(name, "Init");
    std::strcpy(name, "unchanged");
    EXPECT_FALSE(synth.getProgramNameIndexed(0, 128, name));
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(Programs, OutOfRangeProgramChangesNothing) {
    VstSynth& synth = make();
    synth.setProgram(4);
    int before = host.updateDisplayCalls;
    synth.setProgram(128);
    synth.setProgram(-1);
    EXPECT_EQ(synth.getProgram(), 4);
    EXPECT_EQ(host.updateDisplayCalls, before);
}

TEST_F(Programs, ProgramChangeAsksTheHostToRefreshTwice) {
    VstSynth& synth = make();
    int before = host.updateDisplayCalls;
    synth.setProgram(1);
    EXPECT_EQ(host.updateDisplayCalls, before + 2);
}

// Run under the thread sanitizer: host-thread program changes, chunk restores,
// rate changes and parameter changes against a rendering audio thread.
TEST_F(Programs, HostThreadChangesNeverRaceTheRender) {
    VstSynth& synth = make();
    synth.resume();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outs[2] = {left.data(), right.data()};
        vst::VstMidiEvent on{};
        on.type = vst::kVstMidiType;
        on.midiData[0] = char(0x90);
        on.midiData[1] = 60;
        on.midiData[2] = 100;
        vst::VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<vst::VstEvent*>(&on);
        int n = 0;
        while (!done.load()) {
            on.midiData[1] = char(48 + (n++ % 24));
            synth.processEvents(&list);
            synth.processReplacing(nullptr, outs, 256);
            for (float v : left) ASSERT_TRUE(std::isfinite(v));
        }
    });
    SynthBank bank = synth.bank();
    for (int round = 0; round < 40; ++round) {
        synth.setProgram(round % 8);
        synth.setParameter(round % kParameterTableSize, 0.5f);
        synth.setParameter(kVoiceCountParameter, (round % 3) / 2.0f);
        if (round % 10 == 0) synth.setChunk(&bank, sizeof bank, false);
        if (round % 10 == 5) synth.setSampleRate(round % 20 ? 48000.0f : 44100.0f);
    }
    done = true;
    audio.join();
}

TEST_F(Programs, WheelWithoutEditorAnswersZero) {
    VstSynth& synth = make();
    ASSERT_EQ(synth.getEditor(), nullptr);
    EXPECT_EQ(synth.vendorSpecific(vst::fourCharCode('s', 't', 'C', 'A'), vst::fourCharCode('W', 'h', 'e', 'e'), nullptr,
                                   1.0f), 0);
    EXPECT_EQ(synth.getAeffect()->flags & vst::effFlagsHasEditor, 0);
}

TEST_F(Programs, ChosenDataFolderHoldsTheControllerMap) {
    std::string chosen = root + "/chosen";
    ASSERT_TRUE(os::makeFolders(chosen));
    ASSERT_TRUE(os::writeSetting("DataFolder", chosen));
    make();
    synths.clear();  // destruction writes the map
    EXPECT_TRUE(os::fileExists(chosen + "/Pluginccmap.bin"));
    EXPECT_FALSE(os::fileExists(root + "/data/Pellorant Data/Aurivelle/Pluginccmap.bin"));
}

TEST_F(Programs, UnterminatedNamesFromABankAreCutToTheirField) {
    VstSynth& synth = make();
    SynthBank bank = synth.bank();
    std::memset(bank.descriptors[3].name, 'P', sizeof bank.descriptors[3].name);
    std::memset(bank.programs[0].name, 'N', sizeof bank.programs[0].name);
    synth.setChunk(&bank, sizeof bank, false);
    char text[64];
    std::memset(text, 'x', sizeof text);
    synth.getParameterName(3, text);
    EXPECT_EQ(std::string(text), std::string(23, 'P'));
    synth.getProgramName(text);
    EXPECT_EQ(std::string(text), std::string(23, 'N'));
    ASSERT_TRUE(synth.getProgramNameIndexed(0, 0, text));
    EXPECT_EQ(std::string(text), std::string(23, 'N'));
}
