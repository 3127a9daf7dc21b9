#include "editor_fixture.h"

#include "skin/cabout.h"
#include "skin/cdisplay.h"
#include "skin/cparam_display_link.h"
#include "skin/skin_colour.h"

namespace {

using ElementCatalogueTest = SkinEditorTest;

TEST_F(ElementCatalogueTest, BackgroundSizesTheEditorBeforeTheFirstOpening) {
    writeDefaultSkin("");
    vst::ERect* rect = nullptr;
    ASSERT_TRUE(synth().getEditor()->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 300);
    EXPECT_EQ(editor().getFrame(), nullptr);
    CFrame& frame = openEditor();
    EXPECT_EQ(frame.getWidth(), 400);
    EXPECT_EQ(frame.getHeight(), 300);
    EXPECT_EQ(frame.getBackground(), editor().getBackgroundBitmap());
}

TEST_F(ElementCatalogueTest, SlidersTakeTheirRectangleAndTravelFromTheHandle) {
    writeDefaultSkin(
        "<slider x=\"10\" y=\"100\" len=\"200\" id=\"0\" style=\"2\" bitmap_handle=\"handle.png\"/>\n"
        "<slider x=\"50\" y=\"40\" len=\"120\" id=\"1\" bitmap_handle=\"handle.png\"/>");
    openEditor();
    auto* vertical = viewWithTag<CSlider>(0);
    auto* horizontal = viewWithTag<CSlider>(1);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(vertical->getViewSize(), CRect(10, 100, 40, 300));
    // The handle's top runs from 100 to 300 - 20.
    std::vector<CCoord> tops;
    for (float v : {0.0f, 1.0f}) {
        vertical->setValue(v);
        tops.push_back(vertical->getHandleRect().top);
    }
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, (std::vector<CCoord>{100, 280}));

    EXPECT_EQ(horizontal->getStyle(), kLeft | kHorizontal);
    EXPECT_EQ(horizontal->getViewSize(), CRect(50, 40, 170, 60));
    horizontal->setValue(1.0f);
    EXPECT_EQ(horizontal->getHandleRect().left, 140);
    EXPECT_TRUE(horizontal->getTransparency());
    EXPECT_TRUE(horizontal->getHandle()->getNoAlpha());
    EXPECT_TRUE(horizontal->getHandle()->hasTransparentColor());
    EXPECT_EQ(horizontal->getBackground(), editor().getBackgroundBitmap());
    EXPECT_EQ(horizontal->getBackOffset(), CPoint(50, 40));
}

TEST_F(ElementCatalogueTest, RectanglesSumInFloatingPointBeforeTruncating) {
    writeDefaultSkin("<knob x=\"10.6\" y=\"20.5\" w=\"30.6\" h=\"10.4\" id=\"0\"/>");
    openEditor();
    auto* knob = viewWithTag<CKnob>(0);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getViewSize(), CRect(10, 20, 41, 30));
}

TEST_F(ElementCatalogueTest, StackedKnobCutsItsFilmStripByItsHeight) {
    writeDefaultSkin(
        "<knob x=\"0\" y=\"0\" w=\"50\" h=\"50\" id=\"2\" stackbmp=\"yes\" bitmap_handle=\"strip.png\"/>\n"
        "<knob x=\"60\" y=\"0\" w=\"50\" h=\"50\" id=\"3\" stackbmp=\"no\" bitmap_handle=\"handle.png\" "
        "transparent=\"no\"/>\n"
        "<knob x=\"120\" y=\"0\" w=\"50\" h=\"50\" id=\"4\" transparent=\"Yes\"/>");
    openEditor();
    auto* stacked = viewWithTag<CAnimKnob>(2);
    ASSERT_NE(stacked, nullptr);
    EXPECT_EQ(stacked->getNumSubPixmaps(), 60);
    EXPECT_EQ(stacked->getHeightOfOneImage(), 50);

    auto* plain = viewWithTag<CKnob>(3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CAnimKnob*>(plain), nullptr);
    EXPECT_FALSE(plain->getTransparency());
    EXPECT_EQ(plain->getBackground(), editor().getBackgroundBitmap());

    auto* lineKnob = viewWithTag<CKnob>(4);
    ASSERT_NE(lineKnob, nullptr);
    EXPECT_EQ(lineKnob->getHandleBitmap(), nullptr);
    EXPECT_TRUE(lineKnob->getTransparency());
}

TEST_F(ElementCatalogueTest, ButtonsAndSwitchesAreOneImageHigh) {
    writeDefaultSkin(
        "<onoff x=\"5\" y=\"6\" id=\"10\" bitmap_handle=\"onoff.png\"/>\n"
        "<vswitch x=\"40\" y=\"0\" id=\"11\" entries=\"3\" bitmap_handle=\"switch.png\"/>\n"
        "<hswitch x=\"70\" y=\"0\" id=\"12\" entries=\"4\" bitmap_handle=\"switch.png\"/>\n"
        "<kick x=\"100\" y=\"0\" id=\"1010\" bitmap_handle=\"kick.png\" transparent=\"1\"/>\n"
        "<vumeter x=\"130\" y=\"0\" id=\"13\" leds=\"10\" style=\"2\" bitmap_off=\"vu_off.png\" "
        "bitmap_on=\"vu_on.png\"/>");
    openEditor();
    auto* onoff = viewWithTag<COnOffButton>(10);
    ASSERT_NE(onoff, nullptr);
    EXPECT_EQ(onoff->getViewSize(), CRect(5, 6, 25, 26));

    auto* vswitch = viewWithTag<CVerticalSwitch>(11);
    ASSERT_NE(vswitch, nullptr);
    EXPECT_EQ(vswitch->getViewSize(), CRect(40, 0, 60, 20));
    EXPECT_EQ(vswitch->getNumPositions(), 3);
    auto* hswitch = viewWithTag<CHorizontalSwitch>(12);
    ASSERT_NE(hswitch, nullptr);
    EXPECT_EQ(hswitch->getViewSize(), CRect(70, 0, 90, 15));
    EXPECT_EQ(hswitch->getNumSubPixmaps(), 4);

    auto* kick = viewWithTag<CKickButton>(1010);
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->getViewSize(), CRect(100, 0, 116, 20));
    EXPECT_EQ(kick->getHeightOfOneImage(), 20);
    EXPECT_TRUE(kick->getTransparency());

    // A meter has no tag of its own: it counts as a view of parameter 0.
    auto* meter = viewWithTag<CVuMeter>(0);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getViewSize(), CRect(130, 0, 140, 100));
    EXPECT_EQ(meter->getNbLed(), 10);
}

TEST_F(ElementCatalogueTest, SwitchesWithoutEntriesAreReportedAndLeftOut) {
    writeDefaultSkin(
        "<vswitch x=\"40\" y=\"0\" id=\"11\" entries=\"0\" bitmap_handle=\"switch.png\"/>\n"
        "<hswitch x=\"70\" y=\"0\" id=\"12\" entries=\"-1\" bitmap_handle=\"switch.png\"/>");
    openEditor();
    EXPECT_EQ(viewWithTag<CVerticalSwitch>(11), nullptr);
    EXPECT_EQ(viewWithTag<CHorizontalSwitch>(12), nullptr);
    EXPECT_TRUE(hasMessage("Skin Error", "Error calculating value of tag entries for object vswitch"));
    EXPECT_TRUE(hasMessage("Skin Error", "Error calculating value of tag entries for object hswitch"));
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ElementCatalogueTest, ControlsStartAtTheParameterValueWithTheirDefaults) {
    writeDefaultSkin(
        "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"3\" default=\"0.75\"/>\n"
        "<knob x=\"30\" y=\"0\" w=\"20\" h=\"20\" id=\"3\"/>\n"
        "<onoff x=\"60\" y=\"0\" id=\"10\" bitmap_handle=\"onoff.png\"/>\n"
        "<kick x=\"90\" y=\"0\" id=\"3\" bitmap_handle=\"kick.png\"/>");
    synth().setParameter(3, 0.25f);
    synth().setParameter(10, 0.5f);
    openEditor();
    auto* withDefault = viewWithTag<CKnob>(3, 0);
    auto* withoutDefault = viewWithTag<CKnob>(3, 1);
    ASSERT_NE(withDefault, nullptr);
    ASSERT_NE(withoutDefault, nullptr);
    EXPECT_FLOAT_EQ(withDefault->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(withDefault->getDefaultValue(), 0.75f);
    EXPECT_FLOAT_EQ(withoutDefault->getDefaultValue(), 0.25f);
    ASSERT_NE(viewWithTag<COnOffButton>(10), nullptr);
    EXPECT_FLOAT_EQ(viewWithTag<COnOffButton>(10)->getValue(), 1.0f);
    ASSERT_NE(viewWithTag<CKickButton>(3), nullptr);
    // A kick button gets neither value nor default.
    EXPECT_FLOAT_EQ(viewWithTag<CKickButton>(3)->getValue(), 0.0f);
}

TEST_F(ElementCatalogueTest, OptionMenusTakeTheirEntriesFromTheirList) {
    writeDefaultSkin(
        "<optionmenu x=\"0\" y=\"0\" w=\"80\" h=\"16\" id=\"5\"><list><entry>Sine</entry><note>x</note>"
        "<entry>Table</entry><entry>Square</entry></list></optionmenu>\n"
        "<optionmenu x=\"0\" y=\"20\" w=\"80\" h=\"16\" id=\"6\"><list><entry>A</entry><entry>B</entry>"
        "<entry>C</entry></list></optionmenu>\n"
        "<optionmenu x=\"0\" y=\"40\" w=\"80\" h=\"16\" id=\"7\"><entries><entry>A</entry></entries></optionmenu>\n"
        "<optionmenu x=\"0\" y=\"60\" w=\"80\" h=\"16\" id=\"8\"/>");
    synth().setParameter(5, 0.5f);
    synth().setParameter(6, 0.4f);
    openEditor();
    auto* five = viewWithTag<COptionMenu>(5);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->getNbEntries(), 3);
    EXPECT_STREQ(five->getEntryText(0), "Sine");
    EXPECT_STREQ(five->getEntryText(2), "Square");
    EXPECT_FLOAT_EQ(five->getValue(), 1.0f);  // 0.5 selects the second entry
    // At build time 0.4 x 2 = 0.8 is not rounded: the first entry.
    EXPECT_EQ(viewWithTag<COptionMenu>(6)->getCurrent(), 0);
    // Children but no list: no entries and no hook.
    EXPECT_EQ(viewWithTag<COptionMenu>(7)->getNbEntries(), 0);
    EXPECT_EQ(editor().fillCalls, 1);
    EXPECT_GE(viewWithTag<COptionMenu>(8)->getNbEntries(), 1);
    EXPECT_EQ(editor().getMenuTags().count(), 4u);
}

TEST_F(ElementCatalogueTest, AutoDisplaysLinkOnlyToParameters) {
    writeDefaultSkin(
        "<autodisp x=\"0\" y=\"0\" w=\"60\" h=\"14\" id=\"2000\" link=\"42\"/>\n"
        "<autodisp x=\"0\" y=\"20\" w=\"60\" h=\"14\" id=\"2001\" link=\"-1\"/>\n"
        "<autodisp x=\"0\" y=\"40\" w=\"60\" h=\"14\" id=\"2002\" link=\"41\"/>");
    openEditor();
    int rejected = 0;
    for (const Message& m : messages)
        if (m.caption == "Skin Error" && m.text == "Error attempting to link a display to an invalid parameter id")
            ++rejected;
    EXPECT_EQ(rejected, 2);
    EXPECT_EQ(viewWithTag<CParamDisplayLink>(2000), nullptr);
    auto* accepted = viewWithTag<CParamDisplayLink>(2002);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getLinkedParameter(), 41);
}

TEST_F(ElementCatalogueTest, SkinSelectorNamesEverySkinFolder) {
    writeDefaultSkin("<skinselector x=\"0\" y=\"0\" w=\"100\" h=\"16\"/>");
    writeSkin("dark", "<GUI/>");
    writeSkin("SKIN", "<GUI/>");
    std::filesystem::create_directories(module + "notaskin");
    openEditor();
    auto* selector = viewWithTag<COptionMenu>(kSkinSelectorTag);
    ASSERT_NE(selector, nullptr);
    std::vector<std::string> entries;
    for (long i = 0; i < selector->getNbEntries(); ++i) entries.push_back(selector->getEntryText(i));
    EXPECT_EQ(entries, (std::vector<std::string>{"Default Skin", "Dark", "Default Skin"}));
    EXPECT_EQ(editor().getSkinCount(), 3);
    EXPECT_EQ(editor().getCurrentSkinIndex(), 2);
}

TEST_F(ElementCatalogueTest, SkinColoursAreHexadecimalRedGreenBlue) {
    struct Case {
        const char* text;
        bool read;
        CColor colour;
    } cases[] = {
        {"FF8000", true, MakeCColor(255, 128, 0)},
        {"  0x00ff00", true, MakeCColor(0, 255, 0)},
        {"102030", true, MakeCColor(16, 32, 48)},
        {"zz", false, MakeCColor(1, 2, 3)},
    };
    for (const Case& c : cases) {
        CColor colour = MakeCColor(1, 2, 3);
        EXPECT_EQ(parseSkinColour(c.text, colour), c.read) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
}

TEST_F(ElementCatalogueTest, TextAttributesDressDisplays) {
    writeDefaultSkin(
        "<display x=\"10\" y=\"20\" w=\"60\" h=\"14\" id=\"3000\" font=\"1\" halign=\"2\" fontcolor=\"FF8000\" "
        "backcolor=\"000010\" framecolor=\"0x102030\" shadowcolor=\"FFFFFF\" transparent=\"no\"/>\n"
        "<display x=\"10\" y=\"40\" w=\"60\" h=\"14\" id=\"3001\" halign=\"1+\" />");
    openEditor();
    auto* display = viewWithTag<CDisplay>(3000);
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->getText(), "init");
    EXPECT_EQ(display->getFont(), kNormalFontSmaller);
    EXPECT_EQ(display->getHoriAlign(), kRightText);
    EXPECT_EQ(display->getFontColor(), MakeCColor(255, 128, 0));
    EXPECT_EQ(display->getBackColor(), MakeCColor(0, 0, 16));
    EXPECT_EQ(display->getFrameColor(), MakeCColor(16, 32, 48));
    EXPECT_EQ(display->getShadowColor(), MakeCColor(255, 255, 255));
    // "no" still shows the skin background under the display.
    EXPECT_EQ(display->getBackground(), editor().getBackgroundBitmap());
    EXPECT_EQ(display->getBackOffset(), CPoint(10, 20));
    // "1+" evaluates (to 1): the element is built.
    EXPECT_NE(viewWithTag<CDisplay>(3001), nullptr);
}

TEST_F(ElementCatalogueTest, AnUncomputableAttributeLeavesTheElementOut) {
    writeDefaultSkin(
        "<display x=\"10\" y=\"20\" w=\"60\" h=\"14\" id=\"3000\" halign=\"NOPE\"/>\n"
        "<knob x=\"0\" y=\"0\" w=\"20\" id=\"4\"/>\n"
        "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"5\" bitmap_bk=\"missing.png\"/>");
    openEditor();
    EXPECT_EQ(viewWithTag<CDisplay>(3000), nullptr);
    EXPECT_TRUE(hasMessage("Skin Error", "Error calculating value of tag halign for object display"));
    EXPECT_EQ(viewWithTag<CKnob>(4), nullptr);
    EXPECT_TRUE(hasMessage("Skin Error", "Missing tag h for object knob"));
    // A file that is not there gives an empty bitmap and the knob is still built.
    auto* knob = viewWithTag<CKnob>(5);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->getBackground(), nullptr);
    EXPECT_EQ(knob->getBackground()->getWidth(), 0);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ElementCatalogueTest, AboutViewsPopUpCentredOverTheBackground) {
    std::string abouts;
    for (int i = 0; i < 5; ++i) abouts += "<about x=\"" + std::to_string(i * 20) + "\" y=\"0\" w=\"10\" h=\"10\" bitmap_pop=\"pop.png\"/>\n";
    writeDefaultSkin(abouts);
    openEditor();
    EXPECT_EQ(editor().getAboutCount(), 4);
    auto* first = dynamic_cast<CAbout*>(editor().getAboutView(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 1020);
    EXPECT_EQ(first->getMode(), kAboutPanelMode);
    EXPECT_FLOAT_EQ(first->getValue(), 0.0f);
    for (int i = 1; i < 4; ++i) {
        auto* splash = dynamic_cast<CSplashScreen*>(editor().getAboutView(i));
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(dynamic_cast<CAbout*>(splash), nullptr);
        EXPECT_EQ(splash->getTag(), 1020 + i);
        EXPECT_EQ(splash->getDisplayArea(), CRect(100, 100, 300, 200));
    }
    EXPECT_EQ(countViews<CSplashScreen>(), 4);
}

TEST_F(ElementCatalogueTest, ElementsBeforeTheBackgroundAreSkippedButConstantsCount) {
    writeImages("skin");
    writeSkin("skin",
              "<GUI>\n<CONSTANTS>LEFT = 40</CONSTANTS>\n"
              "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>\n"
              "<background filename=\"bg.png\"/>\n"
              "<knob x=\"LEFT\" y=\"0\" w=\"20\" h=\"20\" id=\"2\"/>\n"
              "<background filename=\"handle.png\"/>\n"
              "<unknown x=\"1\"/>\n</GUI>");
    CFrame& frame = openEditor();
    EXPECT_EQ(viewWithTag<CKnob>(1), nullptr);
    ASSERT_NE(viewWithTag<CKnob>(2), nullptr);
    EXPECT_EQ(viewWithTag<CKnob>(2)->getViewSize().left, 40);
    // A second background does not replace the frame.
    EXPECT_EQ(frame.getWidth(), 400);
    EXPECT_EQ(editor().getFrame(), &frame);
    EXPECT_TRUE(messages.empty());
}

} // namespace
