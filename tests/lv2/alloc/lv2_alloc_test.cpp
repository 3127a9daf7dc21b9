// Counts every allocation through operator new, the plug-in module's
// included, while the host runs the plug-in.
#include "tests/lv2/lv2_test_host.h"

#include "tests/support/allocation_counter.h"

using allocation_counter::allocations;
using allocation_counter::counting;

TEST(Lv2Allocation, NoneWhileTheHostRunsThePlugin) {
    PrivateUserData user;
    Lv2World world;
    ASSERT_NE(world.plugin, nullptr);
    Lv2Instance plugin(world);
    ASSERT_TRUE(plugin.ok());
    std::vector<TimedMidi> crowded;
    for (int i = 0; i < 1200; ++i) crowded.push_back({i / 4, {0xB0, 3, uint8_t(i % 128)}});
    crowded.push_back({400, {0x90, 60, 100}});
    const std::vector<TimedMidi> notes = {{0, {0x90, 48, 100}}, {100, {0x90, 64, 90}}, {300, {0xE0, 0, 90}}};
    const std::vector<TimedMidi> offs = {{0, {0x80, 48, 0}}, {1, {0x80, 64, 0}}, {2, {0xB0, 123, 0}}};
    plugin.run(512);

    counting = true;
    plugin.run(512, notes);
    for (int step = 0; step < 8; ++step) {
        // Ports the host moves between blocks: levels, steps, switches, effects.
        for (int i : {0, 4, 6, 12, 23, 26, 32, 33, 37, 38, 39, 41}) plugin.controls[i] = float(step % 3) * 0.45f;
        plugin.run(512);
    }
    plugin.run(1024, crowded);
    plugin.run(64, offs);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}
