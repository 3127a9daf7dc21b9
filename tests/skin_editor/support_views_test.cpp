#include "editor_fixture.h"

#include "skin/cabout.h"
#include "skin/cdisplay.h"
#include "skin/cpath_fill.h"
#include "instrument/data_folder_choice.h"

#include <algorithm>
#include <cmath>

namespace {

using SupportViewsTest = SkinEditorTest;

VstKeyCode key(int32_t character, uint8_t virt = 0) {
    VstKeyCode code;
    code.character = character;
    code.virt = virt;
    return code;
}

void type(CFrame& frame, const std::string& text) {
    for (char c : text) {
        VstKeyCode code = key(c);
        frame.onKeyDown(code);
    }
}

TEST(CDisplayTest, ShowsInitUntilWrittenAndRedrawsOnlyOnChange) {
    CDisplay display(CRect(0, 0, 50, 10));
    EXPECT_STREQ(display.getText(), "init");
    display.setDirty(false);
    display.setText("init");
    EXPECT_FALSE(display.isDirty());
    display.setText("Attack");
    EXPECT_TRUE(display.isDirty());
    display.setDirty(false);
    display.setText("Attack");
    EXPECT_FALSE(display.isDirty());
    std::string longText(300, 'x');
    display.setText(longText.c_str());
    EXPECT_EQ(std::string(display.getText()), std::string(255, 'x'));
}

TEST_F(SupportViewsTest, WithoutASkinTheEditorOffersTheDataFolderPrompt) {
    synth();
    EXPECT_TRUE(skinFailed);
    vst::ERect* rect = nullptr;
    ASSERT_TRUE(synth().getEditor()->getRect(&rect));
    EXPECT_EQ(rect->right, 600);
    EXPECT_EQ(rect->bottom, 200);
    CFrame& frame = openEditor();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(frame.getWidth(), 600);
    EXPECT_EQ(frame.getHeight(), 200);
    EXPECT_EQ(frame.getBackgroundColor(), MakeCColor(201, 201, 255));
    ASSERT_EQ(frame.getNbViews(), 1);
    auto* prompt = dynamic_cast<CPathFill*>(frame.getView(0));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getViewSize(), CRect(3, 3, 600, 200));
    EXPECT_EQ(prompt->getTag(), -1);
    char text[256];
    prompt->getText(text);
    EXPECT_STREQ(text, " ");
    // The panel and the field are drawn where they belong.
    EXPECT_EQ(fromArgb(frame.getPixel(300, 100)), MakeCColor(210, 45, 45));
    EXPECT_EQ(fromArgb(frame.getPixel(4, 4)), MakeCColor(127, 127, 127));
    // Parameters have nothing to move here.
    synth().setParameter(1, 0.5f);
    editor().idle();
    editor().close();
}

TEST_F(SupportViewsTest, ASkinThatGoesAwayBeforeTheOpeningGivesThePromptThen) {
    writeDefaultSkin("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
    synth();
    EXPECT_FALSE(skinFailed);
    std::filesystem::remove(module + "skin/skin.xml");
    CFrame& frame = openEditor();
    EXPECT_EQ(frame.getWidth(), 600);
    ASSERT_EQ(frame.getNbViews(), 1);
    EXPECT_NE(dynamic_cast<CPathFill*>(frame.getView(0)), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SupportViewsTest, ThePathTypedIntoThePromptBecomesTheDataFolder) {
    synth();
    CFrame& frame = openEditor();
    auto* prompt = dynamic_cast<CPathFill*>(frame.getView(0));
    ASSERT_NE(prompt, nullptr);
    std::string path;
    EXPECT_FALSE(chosenDataFolder(path));

    const std::string folder = root + "/My Data";
    std::filesystem::create_directories(folder);
    CPoint where(200, 12);
    frame.onMouseDown(where, kLButton);
    EXPECT_TRUE(prompt->isEdited());
    EXPECT_EQ(frame.getFocusView(), prompt);
    type(frame, folder);
    VstKeyCode enter = key(0, VKEY_RETURN);
    frame.onKeyDown(enter);

    char text[256];
    prompt->getText(text);
    EXPECT_EQ(std::string(text), folder);
    ASSERT_TRUE(chosenDataFolder(path));
    EXPECT_EQ(path, folder + "/");
    // The field hears its commit like any control of its own tag.
    EXPECT_EQ(editor().customTags, std::vector<long>{-1});
    EXPECT_TRUE(automations().empty());
}

TEST_F(SupportViewsTest, AnEnteredFolderHoldingSkinsIsWhereTheNextEditorFindsThem) {
    synth();
    CFrame& frame = openEditor();
    ASSERT_NE(dynamic_cast<CPathFill*>(frame.getView(0)), nullptr);
    const std::string folder = root + "/My Data";
    writeImage("../My Data/blue", "bg.png", 320, 240);
    writeSkin("../My Data/blue", "<GUI>\n<background filename=\"bg.png\"/>\n</GUI>\n");
    CPoint where(200, 12);
    frame.onMouseDown(where, kLButton);
    type(frame, folder);
    VstKeyCode enter = key(0, VKEY_RETURN);
    frame.onKeyDown(enter);
    editor().close();

    plugin.reset();  // the host loads the plug-in again
    synth();
    EXPECT_FALSE(skinFailed);
    CFrame& reloaded = openEditor();
    EXPECT_EQ(reloaded.getWidth(), 320);
    EXPECT_EQ(reloaded.getHeight(), 240);
    ASSERT_EQ(editor().getSkinNames().count(), 1u);
    EXPECT_EQ(editor().getSkinNames()[0], "blue");
}

// WCAG's relative luminance of an sRGB colour.
double luminance(CColor c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(CColor a, CColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the area has against the area's field colour.
double textContrast(CFrame& frame, const CRect& area, CColor field) {
    double best = 1.0;
    for (CCoord y = area.top; y < area.bottom; ++y)
        for (CCoord x = area.left; x < area.right; ++x)
            best = std::max(best, contrast(fromArgb(frame.getPixel(x, y)), field));
    return best;
}

TEST_F(SupportViewsTest, ThePromptsFieldAndItsExplanationAreLegible) {
    synth();
    CFrame& frame = openEditor();
    auto* prompt = dynamic_cast<CPathFill*>(frame.getView(0));
    ASSERT_NE(prompt, nullptr);
    const CColor field = MakeCColor(201, 201, 255);
    // The field's text, before and while it is edited, and the line under the panel.
    const CRect fieldText(10, 6, 300, 24);
    EXPECT_GE(textContrast(frame, fieldText, field), 4.5);
    CPoint where(200, 12);
    frame.onMouseDown(where, kLButton);
    type(frame, "/home/me/Pellorant Data");
    EXPECT_GE(textContrast(frame, fieldText, fromArgb(frame.getPixel(300, 8))), 4.5);
    EXPECT_GE(textContrast(frame, CRect(6, 166, 400, 184), frame.getBackgroundColor()), 4.5);
}

TEST_F(SupportViewsTest, AStoredDataFolderCountsOnlyWhileItExists) {
    struct Case {
        std::string typed;
        bool stored;
        bool chosen;
    } cases[] = {
        {"  \"" + root + "\"  ", true, true},
        {root + "/gone", true, false},
        {"relative/path", true, false},
        {"   ", false, false},
    };
    for (const Case& c : cases) {
        os::writeSetting(kDataFolderKey, "");
        EXPECT_EQ(storeDataFolderChoice(c.typed), c.stored) << c.typed;
        std::string path;
        EXPECT_EQ(chosenDataFolder(path), c.chosen) << c.typed;
        if (c.chosen) {
            EXPECT_EQ(path, root + "/");
        }
    }
}

std::vector<std::string>& openedDocuments() {
    static std::vector<std::string> opened;
    return opened;
}

bool recordDocument(const std::string& path, const std::string& viewer) {
    openedDocuments().push_back(viewer + "|" + path);
    return true;
}

class AboutTest : public SkinEditorTest {
protected:
    AboutTest() {
        openedDocuments().clear();
        previous = setDocumentOpener(recordDocument);
    }
    ~AboutTest() override { setDocumentOpener(previous); }
    DocumentOpener previous = nullptr;
};

TEST_F(AboutTest, HelpOpensTheDocumentBesideTheModuleOncePerView) {
    writeDefaultSkin("");
    CFrame& frame = openEditor();
    os::writeSetting(kHelpViewerKey, "myviewer");
    for (int view = 0; view < 2; ++view) {
        auto* help = new CAbout(CRect(0, 0, 400, 300), &editor(), 1020);
        help->setMode(kAboutHelpMode);
        help->setValue(1.0f);
        frame.addView(help);
        frame.update();
        help->setDirty(true);
        frame.update();
        EXPECT_EQ(help->getMode(), kAboutFinished);
    }
    EXPECT_EQ(openedDocuments(),
              (std::vector<std::string>{"myviewer|" + module + "AUV_help.rtf", "myviewer|" + module + "AUV_help.rtf"}));
}

bool noViewerStarts(const std::string&, const std::string&) { return false; }

TEST_F(AboutTest, HelpThatNoViewerCanShowSaysSoOnOneLine) {
    writeDefaultSkin("");
    CFrame& frame = openEditor();
    os::writeSetting(kHelpViewerKey, "myviewer");
    setDocumentOpener(noViewerStarts);
    auto* help = new CAbout(CRect(0, 0, 400, 300), &editor(), 1020);
    help->setMode(kAboutHelpMode);
    help->setValue(1.0f);
    frame.addView(help);
    testing::internal::CaptureStderr();
    frame.update();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(module + "AUV_help.rtf"), std::string::npos) << told;
    EXPECT_NE(told.find("myviewer"), std::string::npos) << told;
    EXPECT_NE(told.find("xdg-open"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

TEST_F(AboutTest, ThePanelAnimatesAndAClickTakesItAway) {
    writeDefaultSkin("<knob x=\"10\" y=\"10\" w=\"20\" h=\"20\" id=\"1\"/>");
    CFrame& frame = openEditor();
    auto* panel = new CAbout(CRect(0, 0, 400, 300), &editor(), 1020);
    panel->setCount(123);
    panel->setValue(1.0f);
    frame.addView(panel);
    frame.update();
    EXPECT_EQ(panel->getCount(), 122);
    EXPECT_EQ(fromArgb(frame.getPixel(200, 5)).alpha, 255);
    EXPECT_NE(frame.getPixel(200, 5), frame.getBackground()->getPixel(200, 5));
    panel->setDirty(true);
    frame.update();
    EXPECT_EQ(panel->getCount(), 121);
    EXPECT_TRUE(openedDocuments().empty());

    CPoint where(15, 15);
    frame.onMouseDown(where, kLButton);
    EXPECT_FALSE(frame.isChild(panel));
    // The editor keeps it until it closes, so pointers to it stay good.
    EXPECT_EQ(panel->getClassName(), std::string("CAbout"));
    hostCalls.clear();
    frame.onMouseDown(where, kLButton);
    CPoint below(15, 40);
    frame.onMouseMoved(below, kLButton);
    frame.onMouseUp(below, kLButton);
    EXPECT_FALSE(automations().empty());
    editor().close();
}

TEST_F(AboutTest, ASkinsAboutViewDrawsNothingUntilItIsShown) {
    writeDefaultSkin("<about x=\"0\" y=\"0\" w=\"400\" h=\"300\" bitmap_pop=\"pop.png\"/>");
    CFrame& frame = openEditor();
    auto* about = dynamic_cast<CAbout*>(editor().getAboutView(0));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(frame.getPixel(200, 150), frame.getBackground()->getPixel(200, 150));
    EXPECT_EQ(about->getCount(), 0);
}

TEST(CAboutTest, AViewLowerThanOneStepStillDraws) {
    CFrame frame(CRect(0, 0, 100, 20), nullptr, nullptr);
    auto* panel = new CAbout(CRect(0, 0, 100, 20), nullptr, 1020);
    panel->setCount(5);
    panel->setValue(1.0f);
    frame.addView(panel);
    frame.update();
    EXPECT_EQ(panel->getCount(), 4);
    // Without an editor a click releases it at once.
    CPoint where(5, 5);
    frame.onMouseDown(where, kLButton);
    EXPECT_EQ(frame.getNbViews(), 0);
}

} // namespace
