// After anything a hostile host does, the factory bank, program 0 and a
// resume bring back the sound of a fresh instance.
#include "tests/plugin/hostile_walk.h"
#include "tests/plugin/recovery.h"

namespace {

constexpr int kSteps = 400;
constexpr uint64_t kSeeds[] = {1, 2, 3};

} // namespace

TEST(HostileHost, RandomWalkEndsInTheFreshSound) {
    PrivateUserFolders folders;
    folders.addFactoryBank();
    auto fresh = loadBundle();
    ASSERT_TRUE(fresh);
    fresh->start();
    const std::vector<uint8_t> factoryBank = chunkOf(*fresh, false);
    const ChordMeasure freshSound = measureChord(*fresh);

    for (uint64_t seed : kSeeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto plugin = loadBundle();
        ASSERT_TRUE(plugin);
        plugin->start();
        hostile::SeededSource source(seed);
        hostile::Walk walk(plugin->effect(), source);
        walk.run(kSteps);
        EXPECT_EQ(walk.result().badStep, -1) << walk.result().badWhat;
        restoreFactory(*plugin, factoryBank);
        expectSameSound(measureChord(*plugin), freshSound, "after the walk");
    }
}
