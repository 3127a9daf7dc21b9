#include "editor_fixture.h"

#include "skin/cdisplay.h"
#include "skin/cparam_display_link.h"
#include "skin/skin_location.h"

#include <cmath>
#include <thread>

namespace {

using EditorBaseTest = SkinEditorTest;

// One control of each kind that follows a parameter.
const char* kEveryControl =
    "<slider x=\"0\" y=\"0\" len=\"100\" id=\"0\" bitmap_handle=\"handle.png\"/>\n"
    "<knob x=\"0\" y=\"30\" w=\"20\" h=\"20\" id=\"1\"/>\n"
    "<knob x=\"30\" y=\"30\" w=\"50\" h=\"50\" id=\"2\" stackbmp=\"1\" bitmap_handle=\"strip.png\"/>\n"
    "<onoff x=\"90\" y=\"30\" id=\"3\" bitmap_handle=\"onoff.png\"/>\n"
    "<vswitch x=\"120\" y=\"30\" id=\"10\" entries=\"3\" bitmap_handle=\"switch.png\"/>\n"
    "<hswitch x=\"150\" y=\"30\" id=\"5\" entries=\"3\" bitmap_handle=\"switch.png\"/>\n"
    "<optionmenu x=\"0\" y=\"100\" w=\"80\" h=\"16\" id=\"6\"><list><entry>A</entry><entry>B</entry>"
    "<entry>C</entry><entry>D</entry></list></optionmenu>\n"
    "<display x=\"0\" y=\"120\" w=\"60\" h=\"14\" id=\"7\"/>\n"
    "<optionmenu x=\"0\" y=\"140\" w=\"80\" h=\"16\" id=\"8\"><list><entry>Only</entry></list></optionmenu>\n"
    "<autodisp x=\"100\" y=\"120\" w=\"60\" h=\"14\" id=\"2100\" link=\"1\"/>\n"
    "<anydisp x=\"0\" y=\"200\" w=\"300\" h=\"14\"/>\n"
    "<skinselector x=\"0\" y=\"220\" w=\"100\" h=\"16\"/>\n"
    "<kick x=\"200\" y=\"0\" id=\"1001\" bitmap_handle=\"kick.png\"/>\n"
    "<kick x=\"220\" y=\"0\" id=\"2200\" bitmap_handle=\"kick.png\"/>\n"
    "<kick x=\"240\" y=\"0\" id=\"-5\" bitmap_handle=\"kick.png\"/>\n"
    "<display x=\"200\" y=\"120\" w=\"60\" h=\"14\" id=\"3333\"/>\n"
    "<update src=\"1\" dst=\"3333\"/>\n";

// Returns the first match in view order, or null. The cast passes over views that are not controls
// and so have no tag.
CControl* controlWithTag(CFrame& frame, long tag) {
    for (long i = 0; i < frame.getNbViews(); ++i)
        if (auto* control = dynamic_cast<CControl*>(frame.getView(i)); control && control->getTag() == tag)
            return control;
    return nullptr;
}

TEST_F(EditorBaseTest, EveryControlFollowsHostAutomation) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    struct Case {
        int32_t parameter;
        float sent;
        float shown;
    } cases[] = {
        {0, 0.3f, 0.3f},  {1, 0.7f, 0.7f}, {2, 0.45f, 0.45f}, {3, 0.5f, 1.0f},  {3, 0.49f, 0.0f},
        {10, 0.5f, 0.5f}, {5, 1.0f, 1.0f}, {6, 0.5f, 2.0f},   {6, 1.0f, 3.0f},  {6, 0.1f, 0.0f},
        {7, 0.25f, 0.25f}, {8, 0.9f, 0.0f},
    };
    for (const Case& c : cases) {
        synth().setParameter(c.parameter, c.sent);
        deliverNotices();
        CControl* control = controlWithTag(frame, c.parameter);
        ASSERT_NE(control, nullptr) << c.parameter;
        EXPECT_FLOAT_EQ(control->getValue(), c.shown) << c.parameter << " at " << c.sent;
        EXPECT_TRUE(control->isDirty()) << c.parameter;
    }
}

// The way back from control to host. A menu divides its entry index by the last index: of four
// entries, 3 sends 3/3 = 1 and 1 sends 1/3. The other controls send their value unchanged.
TEST_F(EditorBaseTest, ControlChangesReachThePluginAndTheHostAsAutomation) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    struct Case {
        int32_t parameter;
        float chosen;
        float sent;
    } cases[] = {
        {0, 0.3f, 0.3f}, {1, 0.8f, 0.8f}, {3, 1.0f, 1.0f}, {5, 0.5f, 0.5f}, {6, 3.0f, 1.0f}, {6, 1.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        // Clearing for each row lets the size check below prove that one change sends exactly one
        // automation.
        hostCalls.clear();
        CControl* control = controlWithTag(frame, c.parameter);
        ASSERT_NE(control, nullptr);
        // setValue comes first, since valueChanged is given just the control and has to read the
        // new value from it.
        control->setValue(c.chosen);
        editor().valueChanged(control);
        auto sent = automations();
        ASSERT_EQ(sent.size(), 1u) << c.parameter;
        EXPECT_EQ(sent[0].index, c.parameter);
        EXPECT_FLOAT_EQ(sent[0].value, c.sent) << c.parameter;
        EXPECT_FLOAT_EQ(synth().getParameter(c.parameter), c.sent) << c.parameter;
    }
    // A menu of one entry has no range: it never sends.
    hostCalls.clear();
    editor().valueChanged(controlWithTag(frame, 8));
    EXPECT_TRUE(automations().empty());
}

TEST_F(EditorBaseTest, AClickOnAButtonIsAnEditGestureTheHostSees) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    // Five pixels inside the corner of the button at 90, 30, so the frame has to find the control
    // by its position.
    CPoint where(95, 35);
    frame.onMouseDown(where, kLButton);
    frame.onMouseUp(where, kLButton);
    auto sent = automations();
    // Press and release together must count as one change. A second automation on release would
    // fail here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 3);
    EXPECT_FLOAT_EQ(sent[0].value, 1.0f);
    EXPECT_FLOAT_EQ(synth().getParameter(3), 1.0f);
}

// Three tags that are no parameters. 1001 is handled by the editor itself, which puts the control
// back to 0, while 2200 and -5 arrive in customControlChanged, where TestEditor notes them. None
// of them may reach the host as automation.
TEST_F(EditorBaseTest, TagsOutsideTheParametersGoToTheirOwnHandling) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    CControl* reserved = controlWithTag(frame, 1001);
    reserved->setValue(1.0f);
    editor().valueChanged(reserved);
    EXPECT_FLOAT_EQ(reserved->getValue(), 0.0f);
    for (long tag : {2200L, -5L}) editor().valueChanged(controlWithTag(frame, tag));
    // The exact list also shows that 1001 did not reach the hook.
    EXPECT_EQ(editor().customTags, (std::vector<long>{2200, -5}));
    EXPECT_TRUE(automations().empty());
}

TEST_F(EditorBaseTest, OnlyTheFirstViewOfAParameterFollowsTheHost) {
    writeDefaultSkin(
        "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"9\"/>\n"
        "<knob x=\"30\" y=\"0\" w=\"20\" h=\"20\" id=\"9\"/>");
    openEditor();
    synth().setParameter(9, 0.9f);
    deliverNotices();
    EXPECT_FLOAT_EQ(viewWithTag<CKnob>(9, 0)->getValue(), 0.9f);
    EXPECT_NE(viewWithTag<CKnob>(9, 1)->getValue(), 0.9f);
}

TEST_F(EditorBaseTest, ParameterChangesRedrawLinkedDisplaysAndUpdateTargets) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    frame.update();
    auto* link = viewWithTag<CParamDisplayLink>(2100);
    auto* target = viewWithTag<CDisplay>(3333);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(link->isDirty());
    EXPECT_FALSE(target->isDirty());
    synth().setParameter(1, 0.123f);
    deliverNotices();
    EXPECT_TRUE(link->isDirty());
    EXPECT_TRUE(target->isDirty());
    // What the link draws is the plug-in's own text for the parameter.
    char expected[256];
    synth().getParameterDisplay(1, expected);
    EXPECT_STREQ(expected, "0.123");
    // A value given to a display through its tag leaves its text alone.
    synth().setParameter(7, 0.5f);
    deliverNotices();
    EXPECT_STREQ(viewWithTag<CDisplay>(7)->getText(), "init");
}

// On idle the value line is filled with "name: display label" for the parameter of the focused
// control. The expected text is built from the plug-in's own strings, so the test does not depend
// on how they are worded.
TEST_F(EditorBaseTest, TheValueDisplayShowsTheFocusedParameter) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    CDisplay* line = editor().getValueDisplay();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTag(), kValueDisplayTag);

    synth().setParameter(3, 1.0f);
    frame.setFocusView(controlWithTag(frame, 3));
    editor().idle();
    // Three strings of up to 255 characters with ": " and " " between them need 769 bytes with the
    // terminator, so 800 is enough.
    char name[256], display[256], label[256], expected[800];
    synth().getParameterName(3, name);
    synth().getParameterDisplay(3, display);
    synth().getParameterLabel(3, label);
    std::snprintf(expected, sizeof expected, "%s: %s %s", name, display, label);
    EXPECT_STREQ(line->getText(), expected);
    EXPECT_EQ(line->getHoriAlign(), kLeftText);

    // The same text again is not drawn again.
    frame.update();
    editor().idle();
    EXPECT_FALSE(line->isDirty());

    // The skin selector has a tag but no parameter, so the line goes back to its neutral text.
    frame.setFocusView(controlWithTag(frame, kSkinSelectorTag));
    editor().idle();
    EXPECT_STREQ(line->getText(), "Parameter Value");
}

TEST_F(EditorBaseTest, AnOverlayTagCountsAsItsParameter) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    // The tag is parameter 4 with the overlay bit added, and the editor has to take the bit off to
    // find the name.
    auto* overlay = new CControl(CRect(300, 0, 320, 20), &editor(), kOverlayTagBit + 4);
    frame.addView(overlay);
    frame.setFocusView(overlay);
    editor().idle();
    char name[256];
    synth().getParameterName(4, name);
    // rfind from position 0 can match only at the start, so this asks whether the line begins with
    // the name and leaves the value open.
    EXPECT_EQ(std::string(editor().getValueDisplay()->getText()).rfind(std::string(name) + ": ", 0), 0u);
}

TEST_F(EditorBaseTest, AChosenSkinReplacesTheOpenOneAtTheNextIdleKeepingEveryValue) {
    writeDefaultSkin(kEveryControl);
    writeImage("dark", "bg.png", 320, 240);
    writeSkin("dark", "<GUI><background filename=\"bg.png\"/><knob x=\"0\" y=\"30\" w=\"20\" h=\"20\" id=\"1\"/></GUI>");
    openEditor();
    synth().setParameter(1, 0.625f);
    auto* selector = viewWithTag<COptionMenu>(kSkinSelectorTag);
    ASSERT_NE(selector, nullptr);
    ASSERT_STREQ(selector->getEntryText(0), "Dark");
    selector->chooseEntry(0);

    std::string stored;
    ASSERT_TRUE(os::readSetting("SkinName", stored));
    EXPECT_EQ(stored, "dark");
    hostCalls.clear();
    editor().idle();
    CFrame* reloaded = editor().getFrame();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getWidth(), 320);
    EXPECT_EQ(reloaded->getHeight(), 240);
    EXPECT_EQ(editor().getCurrentSkinIndex(), 0);
    vst::ERect* rect = nullptr;
    synth().getEditor()->getRect(&rect);
    EXPECT_EQ(rect->right, 320);
    ASSERT_NE(viewWithTag<CKnob>(1), nullptr);
    EXPECT_FLOAT_EQ(viewWithTag<CKnob>(1)->getValue(), 0.625f);
    EXPECT_EQ(countViews<CDisplay>(), 0);  // no notice
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].opcode, vst::audioMasterSizeWindow);
    EXPECT_EQ(hostCalls[0].index, 320);
    EXPECT_EQ(hostCalls[0].amount, 240);
    EXPECT_TRUE(messages.empty());
}

// A failed reload must leave the same frame object in place with its views and add just one view,
// the notice.
TEST_F(EditorBaseTest, AChosenSkinThatCannotLoadKeepsTheOpenOneAndShowsTheNotice) {
    writeDefaultSkin(kEveryControl);
    writeSkin("dark", "<GUI><knob x=\"0\" y=\"30\" w=\"20\" h=\"20\" id=\"1\"/></GUI>");  // nothing to draw on
    CFrame& frame = openEditor();
    const long viewsBefore = frame.getNbViews();
    viewWithTag<COptionMenu>(kSkinSelectorTag)->chooseEntry(0);
    editor().idle();
    ASSERT_EQ(editor().getFrame(), &frame);
    ASSERT_EQ(frame.getNbViews(), viewsBefore + 1);
    // The notice is added at the end, so the old view count is its index.
    auto* notice = dynamic_cast<CDisplay*>(frame.getView(viewsBefore));
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->getText(), "Please close this windows to load the skin");
    EXPECT_EQ(notice->getViewSize(), CRect(0, 0, 400, 300));
    EXPECT_TRUE(automations().empty());
}

TEST_F(EditorBaseTest, ASkinWithoutGuiFailsTheOpening) {
    writeImages("skin");
    writeSkin("skin", "<skin><background filename=\"bg.png\"/></skin>");
    // Builds the plug-in first, so that messages from its construction are cleared and cannot be
    // taken for those of the opening.
    synth();
    messages.clear();
    // open is called directly because openEditor expects success and needs a frame to return.
    EXPECT_FALSE(editor().open(nullptr));
    EXPECT_TRUE(hasMessage("XML error", "<GUI> node missing"));
    EXPECT_EQ(editor().getFrame(), nullptr);
    // Hosts may go on calling after a failed opening, so idle and close have to cope without a
    // frame.
    editor().idle();
    editor().close();
}

TEST_F(EditorBaseTest, HostIdleDrawsTheFrame) {
    writeDefaultSkin("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
    CFrame& frame = openEditor();
    hostIdle();
    EXPECT_FALSE(frame.isDirty());
    // A change reaches the editor at the host's idle, which also draws it.
    synth().setParameter(1, 0.9f);
    EXPECT_NE(viewWithTag<CKnob>(1)->getValue(), 0.9f);
    hostIdle();
    EXPECT_FLOAT_EQ(viewWithTag<CKnob>(1)->getValue(), 0.9f);
    EXPECT_FALSE(viewWithTag<CKnob>(1)->isDirty());
}

TEST_F(EditorBaseTest, KnobModeIsTheHostsAndEditGesturesReachIt) {
    writeDefaultSkin("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
    CFrame& frame = openEditor();
    // The plug-in asks for the linear mode when it makes its editor.
    EXPECT_EQ(frame.getKnobMode(), kLinearMode);
    // An unknown mode is refused and leaves the current one as it was.
    EXPECT_FALSE(editor().setKnobMode(7));
    EXPECT_EQ(frame.getKnobMode(), kLinearMode);
    viewWithTag<CKnob>(1)->beginEdit();
    viewWithTag<CKnob>(1)->endEdit();
    // The selector is no parameter, so this gesture must not add a third call to the two from the
    // knob.
    frame.beginEdit(kSkinSelectorTag);
    // Nothing is cleared after openEditor, so the count also requires that opening makes no
    // recorded call.
    ASSERT_EQ(hostCalls.size(), 2u);
    EXPECT_EQ(hostCalls[0].opcode, vst::audioMasterBeginEdit);
    EXPECT_EQ(hostCalls[1].opcode, vst::audioMasterEndEdit);
    EXPECT_EQ(hostCalls[1].index, 1);
}

TEST_F(EditorBaseTest, OpeningAndClosingAgainAndAgainLeavesNothingBehind) {
    writeDefaultSkin(kEveryControl);
    for (int i = 0; i < 5; ++i) {
        CFrame& frame = openEditor();
        synth().setParameter(1, 0.1f * i);
        frame.setFocusView(controlWithTag(frame, 1));
        editor().idle();
        // On the third round the editor is already open. The single close below must still end
        // with no frame and no skins.
        if (i == 2) editor().open(nullptr);  // a host that opens twice
        editor().close();
        EXPECT_EQ(editor().getFrame(), nullptr);
        EXPECT_EQ(editor().getSkinCount(), 0);
        EXPECT_EQ(editor().getCurrentSkinIndex(), 0);
        // Both calls come after the close, when there is no control left to update and no frame to
        // draw.
        synth().setParameter(1, 0.5f);
        editor().idle();
    }
}

// One thread reports parameters 0 to 8 with values from 0 to 0.9 while this one opens, draws and
// closes. No control value is checked, since the timing is open; the test is about both threads
// getting through.
TEST_F(EditorBaseTest, NotificationsFromAnotherThreadMeetOpeningsAndClosings) {
    writeDefaultSkin(kEveryControl);
    // The plug-in is built on first use, so it has to exist before the second thread starts.
    // Otherwise both could try to build it.
    synth();
    std::atomic<bool> done{false};
    std::thread automation([&] {
        int i = 0;
        while (!done.load()) {
            editor().parameterChanged(i % 9, static_cast<float>(i % 10) / 10.0f);
            ++i;
        }
    });
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(editor().open(nullptr));
        editor().idle();
        editor().close();
    }
    // The flag must be set before the join, as the thread loops until it sees it.
    done = true;
    automation.join();
}

TEST_F(EditorBaseTest, AMenuValueFromAnotherThreadShowsAtTheNextIdle) {
    writeDefaultSkin(kEveryControl);
    CFrame& frame = openEditor();
    std::thread automation([&] { synth().setParameter(6, 1.0f); });
    automation.join();
    hostIdle();
    EXPECT_FLOAT_EQ(controlWithTag(frame, 6)->getValue(), 3.0f);
}

} // namespace
