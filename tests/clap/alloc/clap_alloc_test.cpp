// process on the audio thread allocates nothing: notes, MIDI, parameter
// events, a crowded block and a program change included. This program
// counts every operator new, so it is a program of its own.
#include "tests/clap/clap_instance.h"
#include "tests/support/allocation_counter.h"

TEST(ClapAudioThread, ProcessAllocatesNothing) {
    PrivateFolders folders;
    TestHost host;
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    constexpr uint32_t kBlock = 512;
    ClapInstance instance(module, host, 44100.0, kBlock);
    ASSERT_TRUE(instance.ok() && instance.activated);
    std::vector<std::vector<AnyEvent>> blocks = {
        {noteEvent(CLAP_EVENT_NOTE_ON, 3, 0, 60, 0.8, 1), noteEvent(CLAP_EVENT_NOTE_ON, 3, 0, 64, 0.7, 2),
         paramEvent(10, 7, 0.4), midiEvent(20, 0xE0, 0, 0x50), midiEvent(30, 0xB0, 1, 90)},
        {noteEvent(CLAP_EVENT_NOTE_OFF, 100, 0, 60, 0.0, 1), midiEvent(200, 0xC0, 3, 0)},
        {noteEvent(CLAP_EVENT_NOTE_CHOKE, 0, -1, -1, 0.0)},
        {},
    };
    std::vector<AnyEvent> crowd;
    for (int i = 0; i < 6000; ++i) crowd.push_back(midiEvent(uint32_t(i * kBlock / 6000), 0xB0, 3, uint8_t(i & 0x7F)));
    crowd.push_back(noteEvent(CLAP_EVENT_NOTE_ON, kBlock - 1, 0, 67, 0.9, 3));
    blocks.push_back(crowd);
    std::vector<float> left(kBlock), right(kBlock);
    for (const std::vector<AnyEvent>& events : blocks) instance.process(kBlock, events, left.data(), right.data());

    allocation_counter::allocations = 0;
    allocation_counter::counting = true;
    for (int round = 0; round < 3; ++round)
        for (const std::vector<AnyEvent>& events : blocks) instance.process(kBlock, events, left.data(), right.data());
    for (int i = 0; i < 400; ++i) instance.process(kBlock, {}, left.data(), right.data());
    allocation_counter::counting = false;
    EXPECT_EQ(allocation_counter::allocations.load(), 0);
}
