#include "tests/plugin/bundle_fixture.h"
#include "tests/plugin/chord.h"

#include <limits>

namespace {

constexpr int kFrames = 22050;

} // namespace

// A refused rate changes nothing: the instance renders exactly what its twin,
// which never saw the call, renders.
TEST(SampleRate, RatesBelowTheLowestAreRefusedWhole) {
    PrivateUserFolders folders;
    const float refused[] = {1e-30f, 10.0f, 100.0f, 1000.0f, 7999.0f, 0.0f, -44100.0f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float rate : refused) {
        auto twin = loadBundle();
        auto tried = loadBundle();
        ASSERT_TRUE(twin && tried);
        twin->start();
        tried->start();
        tried->dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
        Rendered expected = playChord(*twin, kFrames);
        Rendered got = playChord(*tried, kFrames);
        EXPECT_TRUE(expected.left == got.left && expected.right == got.right) << "rate " << rate;
    }
}

// The host's rate from construction on is refused the same way.
TEST(SampleRate, HostRateBelowTheLowestAtConstructionKeepsTheDefault) {
    PrivateUserFolders folders;
    host::HostSettings low;
    low.sampleRate = 100.0;
    auto plugin = loadBundle(low);
    auto normal = loadBundle();
    ASSERT_TRUE(plugin && normal);
    Rendered got = playChord(*plugin, kFrames);
    Rendered expected = playChord(*normal, kFrames);
    EXPECT_TRUE(expected.left == got.left) << levelDb(got.left, 4410, 8192) << " dB against "
                                          << levelDb(expected.left, 4410, 8192);
}
