// The plug-in plays MIDI atom events at their frames, in any block size.
#include "tests/lv2/lv2_test_host.h"
#include "tests/plugin/signal.h"

#include <cmath>

namespace {

constexpr double kRate = 44100.0;
constexpr int kChorus = 26;

class Lv2Play : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.plugin, nullptr) << "the bundle at " << lv2BundleFolder() << " holds no plug-in";
        plugin = std::make_unique<Lv2Instance>(world, kRate);
        ASSERT_TRUE(plugin->ok());
    }
    PrivateUserData user;
    Lv2World world;
    std::unique_ptr<Lv2Instance> plugin;
};

bool allFinite(const std::vector<float>& x) {
    for (float v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

TEST_F(Lv2Play, A4FromAMidiAtomEventSoundsAt440Hz) {
    plugin->controls[kChorus] = 0.0f;  // the chorus moves the pitch while its delay sweeps
    Stereo out = plugin->render(int64_t(kRate), 512, {{0, {0x90, 69, 100}}});
    const double hz = peakFrequency(out.left, 22050, 16384, 400, 480, kRate);
    EXPECT_NEAR(hz, 440.0, 0.44);
}

TEST_F(Lv2Play, EveryBlockSizeFromOneTo4096PlaysTheSameNote) {
    const std::vector<TimedMidi> song = {{300, {0x90, 60, 100}}, {5000, {0x80, 60, 0}}};
    Stereo reference = plugin->render(12000, 4096, song);
    const double level = rms(reference.left, 1000, 4000);
    ASSERT_GT(level, 1e-4);
    for (uint32_t block : {1u, 2u, 3u, 64u, 441u, 1024u, 4096u}) {
        Lv2Instance fresh(world, kRate);
        ASSERT_TRUE(fresh.ok());
        Stereo out = fresh.render(12000, block, song);
        EXPECT_TRUE(allFinite(out.left) && allFinite(out.right)) << block;
        for (int i = 0; i < 298; ++i) ASSERT_EQ(out.left[i], 0.0f) << "block " << block << " frame " << i;
        EXPECT_NEAR(rms(out.left, 1000, 4000), level, level * 0.01) << block;
        EXPECT_NEAR(rms(out.right, 1000, 4000), rms(reference.right, 1000, 4000), level * 0.01) << block;
    }
}

// A block with more events than the plug-in's event list holds (512) still
// plays every event at its own frame, the first one past the list included.
TEST_F(Lv2Play, ABlockCrowdedWithEventsKeepsEveryEventAtItsFrame) {
    constexpr uint8_t kUnboundController = 3;
    std::vector<TimedMidi> crowded, plain = {{50, {0xB0, kUnboundController, 0}}};
    for (int i = 0; i < 512; ++i) crowded.push_back({50 + i / 16, {0xB0, kUnboundController, uint8_t(i % 128)}});
    crowded.push_back({82, {0x90, 64, 100}});  // right after the last frame of the full list
    for (int i = 0; i < 600; ++i) crowded.push_back({100 + i / 16, {0xB0, kUnboundController, uint8_t(i % 128)}});
    crowded.push_back({1500, {0x80, 64, 0}});
    plain.push_back({82, {0x90, 64, 100}});
    plain.push_back({1500, {0x80, 64, 0}});
    Stereo expected = plugin->render(4096, 4096, plain);
    Lv2Instance fresh(world, kRate);
    Stereo out = fresh.render(4096, 4096, crowded);
    ASSERT_GT(rms(expected.left, 300, 1000), 1e-5);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

TEST_F(Lv2Play, ControlPortsReachTheSoundOnlyWhenTheyMove) {
    constexpr int kVolume = 0;
    Stereo loud = plugin->render(8192, 512, {{0, {0x90, 60, 100}}});
    plugin->controls[kVolume] = 0.05f;
    Stereo quiet = plugin->render(8192, 512);
    EXPECT_LT(rms(quiet.left, 4096, 4096), 0.5 * rms(loud.left, 4096, 4096));
}

// A host at a rate the instrument cannot play at gets no instance, rather
// than one that plays at the wrong pitch.
TEST_F(Lv2Play, RatesTheInstrumentCannotPlayAtGiveNoInstance) {
    struct Case {
        double rate;
        bool made;
    } cases[] = {
        {1.0, false},   {7999.0, false}, {1e-300, false},  {INFINITY, false}, {NAN, false},
        {-44100.0, false}, {8000.0, true}, {44100.0, true}, {384000.0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Lv2Instance(world, c.rate).ok(), c.made) << c.rate;
}
