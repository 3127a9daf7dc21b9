// Whatever a restored bank or program holds, the sound stays finite and in
// range, and restoring the factory bank brings back the fresh sound.
#include "tests/plugin/recovery.h"

#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr size_t kDescriptorSize = 36;
// The descriptors take 42 * 36 = 1512 bytes. With 128 programs of 192 bytes after them, the image
// is 26088 bytes, the size SetUp asserts.
constexpr size_t kProgramsAt = 42 * kDescriptorSize;
constexpr size_t kProgramSize = 192;
constexpr size_t kValuesAt = 24;
constexpr int kHp = 4;

void putFloat(std::vector<uint8_t>& bytes, size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
// For example, slot(1, 4) is 1512 + 192 + 24 + 16 = 1744.
size_t slot(int program, int index) { return kProgramsAt + size_t(program) * kProgramSize + kValuesAt + 4 * size_t(index); }
size_t globalValue(int index) { return size_t(index) * kDescriptorSize + 4; }
// Sets the flag in byte 1 of the descriptor. The damage cases set it so that clamping does not
// pull their extreme values back into range before they reach the sound.
void unclamp(std::vector<uint8_t>& bank, int index) { bank[size_t(index) * kDescriptorSize + 1] = 1; }

class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory bank has to be in place before loadBundle, because the instance picks it up
        // while loading.
        folders.addFactoryBank();
        fresh = loadBundle();
        ASSERT_TRUE(fresh);
        fresh->start();
        // Saved before a note is played. Every later restore sends these bytes, and every
        // comparison is with the sound measured just below.
        factoryBank = chunkOf(*fresh, false);
        ASSERT_EQ(factoryBank.size(), 26088u);
        freshSound = measureChord(*fresh);
        // Guards the comparisons: two nearly silent renders would say little about a successful
        // restore.
        ASSERT_GT(freshSound.levelDb, -40.0);
    }

    PrivateUserFolders folders;
    std::unique_ptr<host::PluginHost> fresh;
    std::vector<uint8_t> factoryBank;
    ChordMeasure freshSound{};
};

} // namespace

TEST_F(Restore, DamagedBanksNeverPoisonTheSound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"unclamped low cut far below range",
         [](std::vector<uint8_t>& b) {
             unclamp(b, kHp);
             putFloat(b, slot(0, kHp), -1.77e15f);
         }},
        {"every parameter unclamped and huge",
         [](std::vector<uint8_t>& b) {
             for (int i = 0; i < 42; ++i) {
                 unclamp(b, i);
                 for (int p = 0; p < 128; ++p) putFloat(b, slot(p, i), (i % 2 ? -1e30f : 1e30f));
             }
         }},
        {"not-a-number everywhere, some parameters global",
         [](std::vector<uint8_t>& b) {
             for (int i = 0; i < 42; ++i) {
                 unclamp(b, i);
                 // Clearing byte 0 makes every third parameter global, 14 of the 42, so their
                 // values come from the descriptor instead of the program. That is why both places
                 // receive not-a-number.
                 if (i % 3 == 0) b[size_t(i) * kDescriptorSize] = 0;
                 putFloat(b, globalValue(i), std::numeric_limits<float>::quiet_NaN());
                 for (int p = 0; p < 128; ++p) putFloat(b, slot(p, i), std::numeric_limits<float>::quiet_NaN());
             }
         }},
        {"infinities",
         [](std::vector<uint8_t>& b) {
             for (int i = 0; i < 42; ++i) {
                 unclamp(b, i);
                 // Only program 0 is damaged here. Odd parameters get plus infinity and even ones
                 // minus infinity.
                 putFloat(b, slot(0, i), i % 2 ? std::numeric_limits<float>::infinity()
                                               : -std::numeric_limits<float>::infinity());
             }
         }},
        {"random bytes",
         [](std::vector<uint8_t>& b) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(11);
             for (auto& byte : b) byte = uint8_t(random());
         }},
    };
    (void)nan;
    (void)inf;
    for (const Case& c : cases) {
        // Each case starts from a new instance and an undamaged copy of the bank, so a failure
        // belongs to the case named in the message.
        auto plugin = loadBundle();
        ASSERT_TRUE(plugin);
        plugin->start();
        std::vector<uint8_t> bank = factoryBank;
        c.damage(bank);
        setChunk(*plugin, bank, false);
        // The damaged bank is played before the factory bank returns to the same instance. A bad
        // value left behind in a filter or delay would then show in the comparison with the fresh
        // sound.
        Rendered r = playChord(*plugin, kChordFrames);
        EXPECT_TRUE(allFiniteWithin(r.left, kOutputLimit) && allFiniteWithin(r.right, kOutputLimit)) << c.what;
        EXPECT_TRUE(bankValuesFinite(chunkOf(*plugin, false))) << c.what;
        restoreFactory(*plugin, factoryBank);
        expectSameSound(measureChord(*plugin), freshSound, c.what);
    }
}

TEST_F(Restore, NotFiniteValuesTakeTheDefaultAndShowIt) {
    auto plugin = loadBundle();
    ASSERT_TRUE(plugin);
    plugin->start();
    std::vector<uint8_t> bank = factoryBank;
    unclamp(bank, kHp);
    putFloat(bank, slot(0, kHp), std::numeric_limits<float>::quiet_NaN());
    setChunk(*plugin, bank, false);
    // The saved slot held not-a-number, so the display has to show the parameter's default. The
    // infinity set below goes in through setParameter and has to end the same way.
    EXPECT_EQ(plugin->parameterDisplay(kHp), "0.327");
    plugin->setParameter(0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(plugin->parameterDisplay(0), "0.300");
}

// Random program chunks, restored one after another as a host restoring
// damaged sessions would.
TEST_F(Restore, RandomProgramChunksNeverPoisonTheSound) {
    auto plugin = loadBundle();
    ASSERT_TRUE(plugin);
    plugin->start();
    std::vector<uint8_t> bank = factoryBank;
    // The flags live in the descriptors, which a program chunk does not carry, so they are set
    // once through a whole bank.
    for (int i = 0; i < 42; ++i) unclamp(bank, i);
    setChunk(*plugin, bank, false);
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 1 to 192 bytes, so most chunks end before a full program record does.
        std::vector<uint8_t> program(1 + random() % kProgramSize);
        for (auto& byte : program) byte = uint8_t(random());
        setChunk(*plugin, program, true);
    }
    EXPECT_TRUE(bankValuesFinite(chunkOf(*plugin, false)));
    Rendered r = playChord(*plugin, kChordFrames);
    EXPECT_TRUE(allFiniteWithin(r.left, kOutputLimit) && allFiniteWithin(r.right, kOutputLimit));
    restoreFactory(*plugin, factoryBank);
    expectSameSound(measureChord(*plugin), freshSound, "after random programs");
}

// A program sounds the same whichever program was selected before it: the
// spring programs and the open low cut leave reverb and filters elsewhere.
TEST_F(Restore, AProgramSoundsTheSameWhateverPrecededIt) {
    auto plugin = loadBundle();
    ASSERT_TRUE(plugin);
    plugin->start();
    // The 4096 frames, about 93 ms, let each program fill its reverb and filters before program 0
    // is selected. Suspend and resume then come before the measurement, as in restoreFactory.
    for (int before : {9, 19, 21, 23, 3}) {
        plugin->dispatch(vst::effSetProgram, 0, before);
        playChord(*plugin, 4096);
        plugin->dispatch(vst::effSetProgram, 0, 0);
        plugin->dispatch(vst::effMainsChanged, 0, 0);
        plugin->dispatch(vst::effMainsChanged, 0, 1);
        expectSameSound(measureChord(*plugin), freshSound, ("after program " + std::to_string(before)).c_str());
    }
}
