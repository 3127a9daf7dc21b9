// The shipped skins at a host's scale: the size doubles, the picture is the
// 1x picture at twice the resolution, and a drag at the doubled place of a
// knob (the window's pixels, mapped back) moves that knob.
#include "editor_fixture.h"
#include "menu_script.h"
#include "platform/gui/cdrawcontext.h"
#include "skin/skin_location.h"

#include <cmath>

namespace {

class EditorScale : public EditorTest {
protected:
    EditorScale() {
        bundle = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/";
        os::overrideModuleFolder(bundle);
        listSkins(skins, bundle);
    }

    bool openSkin(const std::string& name, double scale) {
        synth.reset();
        if (!writeSkinChoice(name)) return false;
        make();
        if (!editor->setScale(scale) || !open()) return false;
        editor->idle();
        return true;
    }

    // Mean difference per channel between the 1x image and the 2x image
    // averaged down over 2 x 2 pixels.
    static double meanDifference(CDrawContext& one, CDrawContext& two) {
        double sum = 0;
        long count = 0;
        for (int y = 0; y < one.getPixelHeight(); y++)
            for (int x = 0; x < one.getPixelWidth(); x++) {
                const CColor a = fromArgb(one.getPixel(x, y));
                double r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        const CColor c = fromArgb(two.getPixel(2 * x + dx, 2 * y + dy));
                        r += c.red / 4.0;
                        g += c.green / 4.0;
                        b += c.blue / 4.0;
                    }
                sum += std::fabs(r - a.red) + std::fabs(g - a.green) + std::fabs(b - a.blue);
                count += 3;
            }
        return sum / double(count);
    }

    std::string bundle;
    SkinNameList skins;
};

} // namespace

TEST_F(EditorScale, TheSizeFollowsTheScaleAndBadScalesAreRefused) {
    ASSERT_TRUE(writeSkinChoice(kDefaultSkinName));
    make();
    ASSERT_TRUE(editor->setScale(1));
    ASSERT_TRUE(open());
    int32_t width = 0, height = 0;
    ASSERT_TRUE(editor->getSize(width, height));
    EXPECT_EQ(width, 920);
    EXPECT_EQ(height, 434);
    struct Case {
        double scale;
        int32_t width, height;
    } cases[] = {{2, 1840, 868}, {1.5, 1380, 651}, {3, 2760, 1302}, {1, 920, 434}};
    for (const Case& c : cases) {
        ASSERT_TRUE(editor->setScale(c.scale)) << c.scale;
        ASSERT_TRUE(editor->getSize(width, height));
        EXPECT_EQ(width, c.width) << c.scale;
        EXPECT_EQ(height, c.height) << c.scale;
        EXPECT_EQ(frame().getPixelWidth(), c.width) << c.scale;
    }
    for (double refused : {0.0, 0.5, 4.0}) {
        EXPECT_FALSE(editor->setScale(refused)) << refused;
        ASSERT_TRUE(editor->getSize(width, height));
        EXPECT_EQ(width, 920);
    }
    // The VST host reads the same size.
    ASSERT_TRUE(editor->setScale(2));
    vst::ERect* rect = nullptr;
    ASSERT_EQ(synth->dispatcher(vst::effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1840);
    EXPECT_EQ(rect->bottom - rect->top, 868);
}

TEST_F(EditorScale, EverySkinAtTwoIsItsOneTimesPictureAtTwiceTheResolution) {
    for (const std::string& name : skins) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(openSkin(name, 1));
        frame().update();
        CBitmap* oneTimes = frame().getBackBuffer()->copyToBitmap();
        CDrawContext one(oneTimes->getWidth(), oneTimes->getHeight());
        oneTimes->draw(&one, CRect(0, 0, oneTimes->getWidth(), oneTimes->getHeight()));
        oneTimes->forget();
        ASSERT_TRUE(openSkin(name, 2));
        frame().update();
        CDrawContext& two = *frame().getBackBuffer();
        ASSERT_EQ(two.getPixelWidth(), 2 * one.getPixelWidth());
        const double same = meanDifference(one, two);
        EXPECT_LT(same, 6.0);
        // The measure tells places apart: the 1x picture a few pixels off is far from it.
        CDrawContext shifted(one.getWidth(), one.getHeight());
        CBitmap* copy = one.copyToBitmap();
        copy->draw(&shifted, CRect(0, 0, one.getWidth(), one.getHeight()), CPoint(4, 4));
        copy->forget();
        EXPECT_GT(meanDifference(shifted, two), same * 2);
    }
}

TEST_F(EditorScale, ADragAtTheDoubledPlaceOfAKnobMovesThatKnob) {
    ASSERT_TRUE(openSkin(kDefaultSkinName, 2));
    CKnob* knob = nullptr;
    for (CView* view : views())
        if (auto* k = dynamic_cast<CKnob*>(view); k && k->getTag() >= 0 && k->getTag() < kParameterTableSize) {
            knob = k;
            break;
        }
    ASSERT_NE(knob, nullptr);
    const float before = knob->getValue();
    const CRect r = knob->getViewSize();
    // Where the window shows the knob's centre, in its pixels.
    const int x = 2 * (r.left + r.width() / 2), y = 2 * (r.top + r.height() / 2);
    const int dy = before < 0.5f ? -80 : 80;
    pressAt(frame(), frame().fromWindow(x, y));
    for (int step = 1; step <= 4; step++) dragTo(frame(), frame().fromWindow(x, y + dy * step / 4));
    releaseAt(frame(), frame().fromWindow(x, y + dy));
    EXPECT_NE(knob->getValue(), before);
    ASSERT_FALSE(host.automated.empty());
    EXPECT_EQ(host.automated.back().index, knob->getTag());
}

TEST_F(EditorScale, TheBuildLeavesPicturesOfEachSkinAtOneAndAHalfAndTwo) {
    const std::string pictures = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/../../snapshots/";
    for (const std::string& name : skins) {
        SCOPED_TRACE(name);
        CBitmap one(0, 0), oneAndAHalf(0, 0), two(0, 0);
        ASSERT_TRUE(one.loadFromFile(pictures + name + ".png"));
        ASSERT_TRUE(oneAndAHalf.loadFromFile(pictures + name + "@1.5x.png"));
        ASSERT_TRUE(two.loadFromFile(pictures + name + "@2x.png"));
        EXPECT_EQ(oneAndAHalf.getWidth(), CDrawContext::pixelsFor(one.getWidth(), 1.5));
        EXPECT_EQ(oneAndAHalf.getHeight(), CDrawContext::pixelsFor(one.getHeight(), 1.5));
        EXPECT_EQ(two.getWidth(), 2 * one.getWidth());
        EXPECT_EQ(two.getHeight(), 2 * one.getHeight());
    }
}
