// Learning on the dispatcher's side: the editor's armed parameter, the
// controller message that binds it, and the map file written afterwards.
#include "editor_fixture.h"
#include "editor/midi_learn.h"
#include "instrument/data_folder.h"

#include <cstring>

namespace {

// The overlay's report of a menu choice, as the listener hears it.
void reportOverlay(myEditor& editor, long parameter, float value) {
    CMidiLearn overlay(CRect(0, 0, 10, 10), &editor, kLearnTagBase + parameter, nullptr, nullptr);
    overlay.setValue(value);
    editor.valueChanged(&overlay);
}

std::vector<uint8_t> mapFile() {
    std::string folder;
    std::vector<uint8_t> bytes;
    if (resolveDataFolder(folder)) os::readFile(folder + kControllerMapFileName, bytes);
    return bytes;
}

int32_t entryOf(const std::vector<uint8_t>& bytes, int parameter) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + 4 * parameter, 4);
    return v;
}

} // namespace

TEST_F(EditorTest, FactoryGivesTheInstrumentsEditorWithItsNotices) {
    make();
    EditorWindow* window = createInstrumentEditor(synth->core());
    auto* made = dynamic_cast<myEditor*>(window);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&window->notices(), static_cast<EditorNotices*>(made));
    delete window;
}

TEST_F(EditorTest, OnlyAControlChangeCompletesAnArmedLearn) {
    myEditor& e = make();
    reportOverlay(e, 26, kLearnArm);
    EXPECT_EQ(e.getLearnTarget(), 26);
    struct Case {
        uint8_t message[3];
        int32_t bound;
    } ignored[] = {
        {{0x90, 60, 100}, kUnbound}, {{0x80, 60, 0}, kUnbound}, {{0xE0, 0, 64}, kUnbound},
        {{0xC0, 3, 0}, kUnbound},    {{0xA0, 60, 9}, kUnbound}, {{0xD0, 9, 0}, kUnbound},
    };
    for (auto& c : ignored) {
        play(c.message[0], c.message[1], c.message[2]);
        EXPECT_EQ(controllerMap[26].load(), c.bound) << int(c.message[0]);
        EXPECT_EQ(e.getLearnTarget(), 26);
    }
    play(0xB5, 21, 127);  // channel 6
    EXPECT_EQ(controllerMap[26].load(), 21);
    EXPECT_EQ(e.getLearnTarget(), Instrument::kNoLearnTarget);
    play(0xB0, 30, 1);
    EXPECT_EQ(controllerMap[26].load(), 21);  // disarmed: nothing more is bound
}

TEST_F(EditorTest, ArmingAnotherParameterReplacesTheArmedOne) {
    myEditor& e = make();
    reportOverlay(e, 3, kLearnArm);
    reportOverlay(e, 7, kLearnArm);
    play(0xB0, 74, 0);
    EXPECT_EQ(controllerMap[3].load(), kUnbound);
    EXPECT_EQ(controllerMap[7].load(), 74);
}

TEST_F(EditorTest, TheMessageThatBindsAlsoDrivesTheParameter) {
    make();
    synth->setParameter(26, 0.25f);
    reportOverlay(*editor, 26, kLearnArm);
    play(0x90, 60, 100);
    EXPECT_EQ(controllerMap[26].load(), kUnbound);
    EXPECT_FLOAT_EQ(synth->getParameter(26), 0.25f);
    play(0xB3, 20, 127);
    EXPECT_EQ(controllerMap[26].load(), 20);
    EXPECT_FLOAT_EQ(synth->getParameter(26), 1.0f);
    play(0xB0, 20, 0);
    EXPECT_FLOAT_EQ(synth->getParameter(26), 0.0f);
    ASSERT_EQ(host.automated.size(), 2u);  // the host's record follows the controller
    EXPECT_EQ(host.automated.back().index, 26);
    EXPECT_FLOAT_EQ(host.automated.back().value, 0.0f);
}

TEST_F(EditorTest, LearnedAndForgottenBindingsReachTheMapFileAtTheNextIdle) {
    make();
    reportOverlay(*editor, 5, kLearnArm);
    play(0xB0, 21, 64);
    EXPECT_TRUE(mapFile().empty());  // never written from the audio thread
    editor->idle();
    std::vector<uint8_t> bytes = mapFile();
    ASSERT_EQ(bytes.size(), kControllerMapFileSize);
    EXPECT_EQ(entryOf(bytes, 5), 21);
    EXPECT_EQ(entryOf(bytes, 6), kUnbound);

    controllerMap[5] = kUnbound;  // the overlay's forget writes the map ...
    reportOverlay(*editor, 5, kLearnForget);  // ... and tells the editor
    editor->idle();
    bytes = mapFile();
    ASSERT_EQ(bytes.size(), kControllerMapFileSize);
    EXPECT_EQ(entryOf(bytes, 5), kUnbound);
}

TEST_F(EditorTest, OverlayReportsChangeNoParameter) {
    make();
    const float before = synth->getParameter(2);
    reportOverlay(*editor, 2, kLearnArm);
    reportOverlay(*editor, 2, kLearnForget);
    EXPECT_EQ(synth->getParameter(2), before);
    EXPECT_TRUE(host.automated.empty());
}

TEST_F(EditorTest, MissingBankIsShownAtEveryOpeningEvenWithoutSkin) {
    removeBank();
    make();
    ASSERT_TRUE(defaultBankMissing.load());
    for (int round = 0; round < 2; round++) {
        messages.clear();
        ASSERT_TRUE(open());
        EXPECT_EQ(messages, (std::vector<std::string>{"Missing Bank: Missing Bank"})) << round;
        editor->close();
    }
}
