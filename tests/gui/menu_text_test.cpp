/*
 * Drives COptionMenu, CTextEdit and CParamDisplay without a window: frames are built with a null
 * window pointer and tests feed them clicks and keys directly. A menu's list is modal, so a test
 * first stores a driver in the frame; opening the list then runs that driver, and the opening
 * click returns only when the list has closed. Tests therefore check results straight after the
 * click. Drivers return true to carry on and false to close the list without a choice. Text tests
 * send keys through the frame, which passes them to the text being edited.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gui_test_support.h"

namespace {

// Clicks entry `index` of the open list, or outside it for -1.
CFrame::ModalDriver choose(long index) {
    // Captures the index by value, because the driver runs after this function has returned.
    return [index](CFrame& frame) {
        CRect row;
        // The last pixel of the frame, for example (199, 149) in a 200 x 150 frame, which is clear
        // of the lists opened near the top left.
        CPoint where(frame.getWidth() - 1, frame.getHeight() - 1);
        if (index >= 0) {
            EXPECT_TRUE(frame.getPopupEntryRect(index, row));
            where = CPoint(row.left + 3, row.top + row.height() / 2);
        }
        press(frame, where);
        release(frame, where);
        return true;
    };
}

struct MenuFixture : ::testing::Test {
    CFrame frame{CRect(0, 0, 200, 150), nullptr, nullptr};
    RecordingListener listener;
    // Tag 5 is what the listener must report back. The menu is handed to the frame in the
    // constructor, so the fixture does not delete it.
    COptionMenu* menu = new COptionMenu(CRect(10, 10, 90, 26), &listener, 5);

    MenuFixture() {
        for (const char* entry : {"Saw", "Square", "Pulse", "Noise"}) menu->addEntry(entry);
        frame.addView(menu);
    }
};

} // namespace

TEST_F(MenuFixture, ChoosingAnEntryMakesItCurrentAndTellsTheListener) {
    // The driver has to be set before the click, since the list opens and closes inside that call.
    frame.setModalDriver(choose(2));
    click(frame, CPoint(20, 15));
    EXPECT_EQ(menu->getLastResult(), 2);
    EXPECT_FLOAT_EQ(menu->getValue(), 2.0f);
    EXPECT_EQ(menu->getCurrent(), 2);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 5);
    EXPECT_FLOAT_EQ(listener.changes[0].value, 2.0f);
    EXPECT_FALSE(frame.isPopupOpen());
    EXPECT_EQ(frame.getFocusView(), nullptr);
}

TEST_F(MenuFixture, DismissingChangesNothing) {
    // Starting at 1 rather than 0 lets the checks tell an unchanged value from a reset one. The
    // empty listener below also shows that setValue does not notify.
    menu->setValue(1.0f);
    // Three ways out without a choice: a click outside the list, a driver that gives up at once,
    // and no driver at all.
    for (auto driver : {choose(-1), CFrame::ModalDriver([](CFrame&) { return false; }), CFrame::ModalDriver()}) {
        frame.setModalDriver(driver);
        click(frame, CPoint(20, 15));
        EXPECT_EQ(menu->getLastResult(), -1);
        EXPECT_FLOAT_EQ(menu->getValue(), 1.0f);
        EXPECT_TRUE(listener.changes.empty());
        EXPECT_FALSE(frame.isPopupOpen());
    }
}

TEST_F(MenuFixture, KeysMoveThroughTheListAndReturnChooses) {
    frame.setModalDriver([](CFrame& f) {
        VstKeyCode down;
        down.virt = VKEY_DOWN;
        // Keys go to the frame, not the menu. Two steps down from entry 0 reach entry 2.
        f.onKeyDown(down);
        f.onKeyDown(down);
        VstKeyCode enter;
        enter.virt = VKEY_RETURN;
        f.onKeyDown(enter);
        return true;
    });
    click(frame, CPoint(20, 15));  // the list opens on the current entry, 0
    EXPECT_EQ(menu->getLastResult(), 2);
}

TEST_F(MenuFixture, RightClickOpensTheListToo) {
    frame.setModalDriver(choose(3));
    click(frame, CPoint(20, 15), kRButton);
    EXPECT_EQ(menu->getLastResult(), 3);
    EXPECT_EQ(menu->getLastButton(), long(kRButton));
}

TEST_F(MenuFixture, ReleaseOfTheOpeningClickChoosesNothing) {
    // The list lies below the menu; a release on an entry without having
    // been in the list since the press does not choose it.
    int rounds = 0;
    // The first round releases over entry 0 and returns true only if the list is still open, which
    // brings a second round; that one gives up. Had the release chosen the entry, there would be
    // one round and a result of 0.
    frame.setModalDriver([&rounds](CFrame& f) {
        CRect row;
        f.getPopupEntryRect(0, row);
        CPoint where(row.left + 2, row.top + 2);
        if (rounds++ == 0) {
            f.onMouseUp(where, kLButton);
            return f.isPopupOpen();
        }
        return false;
    });
    // Only a press, because the matching release comes from the driver.
    press(frame, CPoint(20, 15));
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(menu->getLastResult(), -1);
}

TEST(OptionMenu, ValueIsTheEntryIndexAndOutOfRangeValuesAreIgnored) {
    COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
    menu.setValue(0.0f);  // no entries yet
    EXPECT_EQ(menu.getCurrent(), -1);
    for (const char* entry : {"a", "b", "c"}) menu.addEntry(entry);
    // The rows run in order on one menu, so a rejected value shows what the row before left. With
    // three entries, 3.0 and -1.0 leave 2.0 in place. A fraction is cut off for the index but kept
    // in the value: 1.5 gives entry 1 and reads back as 1.5.
    struct Case { float value; long current; float kept; } cases[] = {
        {0.8f, 0, 0.8f}, {2.0f, 2, 2.0f}, {3.0f, 2, 2.0f}, {-1.0f, 2, 2.0f}, {1.5f, 1, 1.5f},
    };
    for (auto c : cases) {
        menu.setValue(c.value);
        EXPECT_EQ(menu.getCurrent(), c.current) << c.value;
        EXPECT_FLOAT_EQ(menu.getValue(), c.kept) << c.value;
    }
    char text[256];
    EXPECT_TRUE(menu.getEntry(2, text));
    EXPECT_STREQ(text, "c");
    EXPECT_FALSE(menu.getEntry(3, text));
    // A failed lookup empties the buffer, so the "c" from the call before does not linger.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(menu.getNbEntries(), 3);
}

TEST(OptionMenu, EntriesInsertAtAnIndexAndSeparatorsCannotBeChosen) {
    COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
    menu.addEntry("first");
    menu.addEntry("third");
    // Inserting at 1 pushes "third" to 2, so the separator added next gets index 3.
    menu.addEntry("second", 1);
    menu.addEntry("-");
    EXPECT_STREQ(menu.getEntryText(1), "second");
    EXPECT_FALSE(menu.isSelectable(3));
    EXPECT_TRUE(menu.isSelectable(2));
    EXPECT_TRUE(menu.removeEntry(0));
    EXPECT_STREQ(menu.getEntryText(0), "second");
}

namespace {

// Opens a menu of its own on a right click, as a learn overlay does, and
// throws it away afterwards.
struct MenuOnRightClick : CView {
    // Starts at -2, which is neither an entry nor the -1 of a dismissed list, so a handler that
    // never ran would show up.
    long lastResult = -2;
    explicit MenuOnRightClick(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override {
        if (!(buttons & kRButton)) return kMouseEventNotHandled;
        auto* menu = new COptionMenu(CRect(where.h, where.v, where.h + 1, where.v + 1), nullptr, 0, nullptr,
                                     nullptr, kPopupStyle | kNoDrawStyle | kCheckStyle | kHorizontal);
        menu->addEntry("MidiLearn");
        menu->addEntry("Forget CC 74");
        // The menu must be in the frame before it gets the press, since the frame runs its list.
        // The result is read before removeView, whose true argument discards the menu.
        getFrame()->addView(menu);
        menu->onMouseDown(where, buttons);
        lastResult = menu->getLastResult();
        getFrame()->removeView(menu, true);
        return kMouseEventHandled;
    }
};

} // namespace

TEST(OptionMenu, TemporaryPopupMenuReportsTheChoiceAndCanBeThrownAway) {
    CFrame frame(CRect(0, 0, 200, 150), nullptr, nullptr);
    auto* view = new MenuOnRightClick(CRect(0, 0, 200, 150));
    frame.addView(view);
    for (long entry : {1L, 0L, -1L}) {
        frame.setModalDriver(choose(entry));
        click(frame, CPoint(40, 40), kRButton);
        EXPECT_EQ(view->lastResult, entry);
        // Only the overlay view may remain after each round, whether or not an entry was chosen.
        EXPECT_EQ(frame.getNbViews(), 1);
    }
}

namespace {

struct TextFixture : ::testing::Test {
    CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
    RecordingListener listener;
    CTextEdit* edit = new CTextEdit(CRect(10, 10, 190, 30), &listener, -1, "path");

    TextFixture() { frame.addView(edit); }
    void type(const char* keys) {
        for (const char* c = keys; *c; c++) {
            VstKeyCode key;
            // The cast keeps bytes above 127 from turning negative where char is signed.
            key.character = static_cast<unsigned char>(*c);
            frame.onKeyDown(key);
        }
    }
    void special(uint8_t virt) {
        VstKeyCode key;
        key.virt = virt;
        frame.onKeyDown(key);
    }
    std::string text() const {
        // Room for the longest text, 255 characters, and its terminator.
        char buffer[256];
        edit->getText(buffer);
        return buffer;
    }
};

} // namespace

TEST_F(TextFixture, ClickStartsEditingAndReturnKeepsTheTypedText) {
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(frame.getFocusView(), edit);
    // Typing starts at the end of the text: "path" becomes "path/x", backspace and "yz" make it
    // "path/yz", and Home with Delete removes the "p".
    type("/x");
    special(VKEY_BACK);
    type("yz");
    special(VKEY_HOME);
    special(VKEY_DELETE);
    EXPECT_EQ(edit->getEditText(), "ath/yz");
    EXPECT_EQ(text(), "path");  // not yet taken
    special(VKEY_RETURN);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(text(), "ath/yz");
    EXPECT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(frame.getFocusView(), nullptr);
}

TEST_F(TextFixture, EscapeDropsTheEdit) {
    click(frame, CPoint(50, 20));
    type("more");
    special(VKEY_ESCAPE);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(text(), "path");
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(TextFixture, ClickElsewhereTakesTheText) {
    click(frame, CPoint(50, 20));
    type("!");
    click(frame, CPoint(100, 80));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(text(), "path!");
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST_F(TextFixture, TextStopsAt255Characters) {
    // The 300 characters are cut to 255, so the text is already full when the typing below starts
    // and each "b" is dropped.
    edit->setText(std::string(300, 'a').c_str());
    EXPECT_EQ(text().size(), 255u);
    click(frame, CPoint(50, 20));
    type("bbb");
    special(VKEY_RETURN);
    EXPECT_EQ(text(), std::string(255, 'a'));
}

TEST_F(TextFixture, KeysWithoutAFocusedTextAreNotUsed) {
    VstKeyCode key;
    key.character = 'q';
    EXPECT_EQ(frame.onKeyDown(key), -1);
}

TEST(ParamDisplay, ShowsTheValueThroughItsConvertFunction) {
    CFrame frame(CRect(0, 0, 100, 20), nullptr, nullptr);
    auto* display = new CParamDisplay(CRect(0, 0, 100, 20));
    display->setBackColor(kBlackCColor);
    display->setFontColor(kWhiteCColor);
    frame.addView(display);
    // Counts the pixel columns that hold any bright pixel, as a measure of how wide the text is.
    // The two rows at the top and bottom are left out.
    auto inkColumns = [&frame]() {
        int columns = 0;
        for (int x = 0; x < 100; x++)
            for (int y = 2; y < 18; y++)
                if (fromArgb(frame.getPixel(x, y)).red > 128) {
                    columns++;
                    break;
                }
        return columns;
    };
    display->setValue(0.5f);  // "0.50"
    display->setDirty();
    const int plain = inkColumns();
    // Ignores the value and writes three times the text, so the ink must more than double if the
    // function is used.
    display->setStringConvert([](float, char* string) { std::strcpy(string, "0.50 0.50 0.50"); });
    display->setDirty();
    EXPECT_GT(inkColumns(), plain * 2);
}
