// The instrument as every shell sees it: timed events, learn, and each
// operation called from the thread its declaration names.
#include "engine/parameter_index.h"
#include "core_fixture.h"

#include <cmath>
#include <thread>

namespace {

constexpr int32_t kFrames = 1024;

size_t firstNonZero(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f) return i;
    return samples.size();
}

bool allFinite(const Block& b) {
    for (size_t i = 0; i < b.left.size(); ++i)
        if (!std::isfinite(b.left[i]) || !std::isfinite(b.right[i])) return false;
    return true;
}

} // namespace

// A parameter change in the list acts at its sample, not at the block's
// start: a note played at volume 0 becomes audible where the change lies.
TEST_F(CoreTest, AParameterChangeLandsAtItsSample) {
    for (int32_t offset : {1, 2, 300, 777}) {
        instrument->setParameter(kParamVolume, 0.0f);
        instrument->resume();
        EventList& events = instrument->pendingEvents();
        const uint8_t on[3] = {0x90, 60, 100};
        events.addMidi(0, on);
        events.addParameter(offset, kParamVolume, 0.5f);
        Block b{std::vector<float>(kFrames), std::vector<float>(kFrames)};
        instrument->process(b.left.data(), b.right.data(), kFrames);
        // An event at offset d acts at sample d.
        EXPECT_EQ(firstNonZero(b.left), size_t(offset)) << offset;
        EXPECT_FLOAT_EQ(instrument->parameterValue(kParamVolume), 0.5f);
        play(kFrames, {{0, {0xB0, 123, 0}}});
    }
}

// Controllers nothing is bound to change nothing, however dense.
TEST_F(CoreTest, UnboundControllersLeaveTheSoundAsItIs) {
    std::vector<Midi> chord = {{0, {0x90, 60, 100}}, {0, {0x90, 64, 90}}, {0, {0x90, 67, 80}}};
    std::vector<Block> plain, crowded;
    for (int block = 0; block < 8; ++block) plain.push_back(play(kFrames, block == 0 ? chord : std::vector<Midi>{}));
    play(kFrames, {{0, {0xB0, 123, 0}}});
    instrument = std::make_unique<Instrument>(shell);
    instrument->resume();
    for (int block = 0; block < 8; ++block) {
        std::vector<Midi> midi = block == 0 ? chord : std::vector<Midi>{};
        for (int32_t at = 0; at < kFrames; at += 8) midi.push_back({at, {0xB0, 14, uint8_t(at & 0x7F)}});
        crowded.push_back(play(kFrames, midi));
    }
    for (int block = 0; block < 8; ++block) {
        EXPECT_EQ(plain[block].left, crowded[block].left) << block;
        EXPECT_EQ(plain[block].right, crowded[block].right) << block;
    }
}

// The next controller after learn is armed binds to the parameter and moves
// it; the shell and the editor's notices both hear of the move.
TEST_F(CoreTest, AnArmedLearnTakesTheNextControllerAndMovesTheParameter) {
    instrument->armLearn(kParamDepth1);
    play(256, {{10, {0x90, 60, 100}}, {20, {0xB0, 123, 0}}});
    EXPECT_EQ(instrument->learnedParameterArmed(), kParamDepth1);
    play(256, {{10, {0xB2, 30, 127}}});
    EXPECT_EQ(controllerMap[kParamDepth1].load(), 30);
    EXPECT_EQ(instrument->learnedParameterArmed(), Instrument::kNoLearnTarget);
    EXPECT_FLOAT_EQ(instrument->parameterValue(kParamDepth1), 1.0f);
    EXPECT_EQ(shell.lastLearned.load(), kParamDepth1);
    EXPECT_TRUE(instrument->takeLearnedBinding());

    struct Notices : EditorNotices {
        void parameterChanged(int32_t index, float value) override {
            if (index == kParamDepth1) shown = value;
        }
        void learnedParameterMoved(int32_t index, float) override { moved = index; }
        float shown = -1.0f;
        int32_t moved = -1;
    } notices;
    instrument->takeEditorNotices(notices);
    EXPECT_FLOAT_EQ(notices.shown, 1.0f);
    EXPECT_EQ(notices.moved, kParamDepth1);
}

// Each operation from the thread its declaration names, all at once: the
// thread-sanitizer build of this suite shows any race between them.
TEST_F(CoreTest, EveryOperationRunsFromItsOwnThread) {
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        for (int block = 0; running.load() || block < 64; ++block) {
            const uint8_t note = uint8_t(48 + block % 24);
            Block b = play(256, {{0, {0x90, note, 100}}, {100, {0x80, note, 0}}, {120, {0xB0, 7, uint8_t(block & 0x7F)}},
                                 {200, {0xE0, 0, uint8_t(block & 0x7F)}}});
            if (!allFinite(b)) finite.store(false);
            if (block % 16 == 0) instrument->pendingEvents().addParameter(50, kParamMix, float(block % 10) / 10.0f);
        }
    });
    std::thread any([&] {
        char text[64];
        while (running.load()) {
            for (int32_t i = 0; i < kParameterTableSize; ++i) {
                (void)instrument->parameterValue(i);
                instrument->parameterName(i, text);
                instrument->parameterDisplay(i, text, sizeof text);
            }
            instrument->programName(instrument->currentProgram(), text);
            (void)instrument->noteActivity();
            (void)instrument->isProgramLoading();
            (void)instrument->sampleRate();
        }
    });
    struct Quiet : EditorNotices {
        void parameterChanged(int32_t, float) override {}
    } quiet;
    controllerMap[kParamVolume].store(7);
    for (int round = 0; round < 20; ++round) {
        instrument->setProgram(round % 5);
        instrument->setParameter(kParamBrigthness, float(round % 7) / 7.0f);
        const std::span<const uint8_t> bank = instrument->bankState();
        const std::vector<uint8_t> saved(bank.begin(), bank.end());
        instrument->loadBankState(saved.data(), saved.size());
        const std::span<const uint8_t> program = instrument->programState();
        const std::vector<uint8_t> one(program.begin(), program.end());
        instrument->loadProgramState(one.data(), one.size());
        instrument->setSampleRate(round % 2 ? 48000.0 : 44100.0);
        instrument->copyProgram(100);
        instrument->takeEditorNotices(quiet);
        instrument->armLearn(kParamSize);
        instrument->disarmLearn();
        (void)instrument->takeLearnedBinding();
    }
    running.store(false);
    audio.join();
    any.join();
    EXPECT_TRUE(finite.load());
}

// A run of program changes with nothing between them applies the last one
// only; one with a note between them applies each.
TEST_F(CoreTest, AProgramChangeBurstSelectsItsLastProgram) {
    const int before = shell.refreshes.load();
    play(256, {{10, {0xC0, 3, 0}}, {20, {0xC0, 5, 0}}, {30, {0xC1, 7, 0}}});
    EXPECT_EQ(instrument->currentProgram(), 7);
    EXPECT_EQ(shell.refreshes.load() - before, 1);

    play(256, {{10, {0xC0, 3, 0}}, {20, {0x90, 60, 100}}, {30, {0xC0, 5, 0}}});
    EXPECT_EQ(instrument->currentProgram(), 5);
    EXPECT_EQ(shell.refreshes.load() - before, 3);
}
