/*
 * Paints shapes, lines, text and bitmaps into small off-screen contexts and reads single pixels
 * back to see where the colour went. Tests that care about position paint in red and let inkBounds
 * reduce the result to one box, which is then compared as a rectangle. Untouched pixels read as 0,
 * so bare areas can be told from painted ones. The contexts are local to each test, but the
 * standard fonts are shared objects, so a change made to one can reach later tests.
 */
#include <gtest/gtest.h>

#include "gui_test_support.h"

namespace {

// The box around every pixel brighter than half in red.
CRect inkBounds(const CDrawContext& context) {
    // The box starts inside out, with left and top at the far edge and right and bottom at -1, so
    // the first red pixel sets all four sides. If there is none, it is returned in that state.
    CRect box(context.getWidth(), context.getHeight(), -1, -1);
    for (int y = 0; y < context.getHeight(); y++)
        for (int x = 0; x < context.getWidth(); x++)
            if (fromArgb(context.getPixel(x, y)).red > 128) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, hence the + 1: if the last red column is 7,
                // right becomes 8.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

} // namespace

TEST(DrawContext, FilledAndOutlinedRectanglesCoverTheSamePixels) {
    CDrawContext context(20, 20);
    context.setFillColor(kRedCColor);
    context.fillRect(CRect(2, 3, 8, 9));
    EXPECT_EQ(inkBounds(context), CRect(2, 3, 8, 9));

    CDrawContext outline(20, 20);
    outline.setFrameColor(kRedCColor);
    // The outline has to stay inside the rectangle, on columns 2 to 7 and rows 3 to 8; a stroke
    // spilling over the edges would widen the box.
    outline.drawRect(CRect(2, 3, 8, 9));
    EXPECT_EQ(inkBounds(outline), CRect(2, 3, 8, 9));
    EXPECT_EQ(outline.getPixel(4, 5), 0u);  // hollow
}

TEST(DrawContext, LinesCoverBothEndPoints) {
    CDrawContext context(20, 20);
    context.setFrameColor(kRedCColor);
    context.moveTo(CPoint(3, 4));
    context.lineTo(CPoint(12, 4));
    // Columns 3 to 12 are painted, both ends included, so right is 13; the line is one pixel
    // thick, so bottom is 5.
    EXPECT_EQ(inkBounds(context), CRect(3, 4, 13, 5));
    EXPECT_EQ(context.getPenPosition(), CPoint(12, 4));
}

TEST(DrawContext, ClipRectangleLimitsDrawing) {
    CDrawContext context(20, 20);
    context.setClipRect(CRect(5, 5, 10, 10));
    context.setFillColor(kRedCColor);
    context.fillRect(CRect(0, 0, 20, 20));
    EXPECT_EQ(inkBounds(context), CRect(5, 5, 10, 10));
    context.resetClipRect();
    CRect clip;
    EXPECT_EQ(context.getClipRect(clip), CRect(0, 0, 20, 20));
}

TEST(DrawContext, TranslucentFillBlendsOverWhatIsThere) {
    CDrawContext context(4, 4);
    context.setFillColor(kWhiteCColor);
    context.fillRect(CRect(0, 0, 4, 4));
    context.setFillColor(MakeCColor(120, 145, 255, 203));
    context.fillRect(CRect(0, 0, 4, 4));
    const CColor c = fromArgb(context.getPixel(1, 1));
    EXPECT_EQ(c.alpha, 255);
    // Alpha 203 leaves 255 - 203 = 52 parts of the white: 120 * 203 / 255 is 95 in whole numbers,
    // and with 52 added 147. The slack of 2 takes up rounding.
    EXPECT_NEAR(c.red, 120 * 203 / 255 + 255 * 52 / 255, 2);
    EXPECT_NEAR(c.blue, 255, 1);
}

TEST(DrawContext, TextAlignsLeftCentreOrRightInItsRectangle) {
    struct Case { CHoriTxtAlign align; } cases[] = {{kLeftText}, {kCenterText}, {kRightText}};
    for (auto c : cases) {
        CDrawContext context(120, 20);
        context.setFont(kNormalFontSmall);
        context.setFontColor(kRedCColor);
        const CRect rect(10, 0, 110, 20);
        context.drawString("Cutoff", rect, false, c.align);
        const CRect ink = inkBounds(context);
        ASSERT_FALSE(ink.isEmpty()) << c.align;
        const int width = context.getStringWidth("Cutoff");
        EXPECT_NEAR(ink.width(), width, 3) << c.align;
        if (c.align == kLeftText) {
            EXPECT_NEAR(ink.left, rect.left, 2);
        } else if (c.align == kRightText) {
            EXPECT_NEAR(ink.right, rect.right, 2);
        } else {
            EXPECT_NEAR(ink.left - rect.left, rect.right - ink.right, 3);
        }
        // Vertically centred on the line.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 10.0, 3.0) << c.align;
    }
}

TEST(DrawContext, TextIsClippedToItsRectangleAndOpaqueTextFillsIt) {
    CDrawContext context(60, 20);
    context.setFontColor(kRedCColor);
    context.setFillColor(kBlueCColor);
    context.drawString("A long line of text", CRect(0, 0, 20, 20), true, kLeftText);
    // The blue background has no red in it, so the box holds the letters only.
    EXPECT_LE(inkBounds(context).right, 20);
    EXPECT_EQ(fromArgb(context.getPixel(19, 0)), kBlueCColor);
    EXPECT_EQ(context.getPixel(30, 10), 0u);
}

TEST(DrawContext, FontSizeAndBoldFaceOverrideTheObject) {
    CDrawContext context(200, 40);
    context.setFont(kNormalFontSmall);
    const CCoord normal = context.getStringWidth("Aurivelle 1.5");
    // 22 is twice the object's own 11, so the text should be about twice as wide; asking for more
    // than 1.5 times leaves room for rounding.
    context.setFont(kNormalFontSmall, 22);
    EXPECT_EQ(context.getFontSize(), 22);
    EXPECT_GT(context.getStringWidth("Aurivelle 1.5"), normal * 3 / 2);
    // Size 0 means the object's own size, so getFontSize is back at 11 while the face is bold.
    context.setFont(kNormalFontSmall, 0, kBoldFace);
    EXPECT_EQ(context.getFontSize(), 11);
    EXPECT_GT(context.getStringWidth("Aurivelle 1.5"), normal);
    EXPECT_EQ(kNormalFontSmall->getStyle(), kNormalFace);  // the shared object is untouched
}

TEST(Fonts, StandardObjectsAreArialAtTheirSizes) {
    struct Case { CFontRef font; int size; } cases[] = {
        {kNormalFontVerySmall, 9}, {kNormalFontSmaller, 10}, {kNormalFontSmall, 11},
        {kNormalFont, 12}, {kNormalFontBig, 14}, {kNormalFontVeryBig, 18},
    };
    for (auto c : cases) {
        EXPECT_EQ(c.font->getName(), "Arial");
        EXPECT_EQ(c.font->getSize(), c.size);
    }
    // Holds only on a machine where the font lookup answers Arial with Liberation Sans.
    EXPECT_EQ(matchedFontFamily("Arial"), "Liberation Sans");
}

TEST(Fonts, ChangingTheStyleOfASharedObjectChangesItsText) {
    CDrawContext context(200, 20);
    context.setFont(kNormalFontVeryBig);
    const CCoord before = context.getStringWidth("Strings");
    kNormalFontVeryBig->setStyle(kBoldFace);
    kNormalFontVeryBig->freePlatformFont();
    context.setFont(kNormalFontVeryBig);
    const CCoord bold = context.getStringWidth("Strings");
    kNormalFontVeryBig->setStyle(kNormalFace);
    EXPECT_GT(bold, before);
}

TEST(BitmapDrawing, OffsetPicksThePartOfTheBitmapDrawn) {
    CBitmap* strip = makeStrip(10, 10, 3, {kRedCColor, kGreenCColor, kBlueCColor});
    CDrawContext context(10, 10);
    // The strip is red on rows 0 to 9, green on 10 to 19 and blue on 20 to 29, so an offset of 20
    // shows blue. The sample at (5, 5) keeps clear of the black outline makeStrip draws around
    // each image.
    strip->draw(&context, CRect(0, 0, 10, 10), CPoint(0, 20));
    EXPECT_EQ(fromArgb(context.getPixel(5, 5)), kBlueCColor);
    strip->draw(&context, CRect(0, 0, 10, 10), CPoint(0, 10));
    EXPECT_EQ(fromArgb(context.getPixel(5, 5)), kGreenCColor);
    strip->forget();
}

TEST(BitmapDrawing, TransparentDrawingLeavesOutTheTransparentColour) {
    CBitmap bitmap(2, 1);
    bitmap.setPixel(0, 0, 0xFF00FF00u);  // pure green
    bitmap.setPixel(1, 0, 0xFF00FE00u);  // nearly
    bitmap.setTransparentColor(MakeCColor(0, 255, 0, 255));
    CDrawContext context(2, 1);
    context.setFillColor(kRedCColor);
    context.fillRect(CRect(0, 0, 2, 1));
    // Only an exact match is left out: a green of 254 (0xFE) is one step off the key colour and is
    // still drawn.
    bitmap.drawTransparent(&context, CRect(0, 0, 2, 1));
    EXPECT_EQ(fromArgb(context.getPixel(0, 0)), kRedCColor);
    EXPECT_EQ(context.getPixel(1, 0), 0xFF00FE00u);
    bitmap.draw(&context, CRect(0, 0, 2, 1));  // plain drawing keeps it
    EXPECT_EQ(context.getPixel(0, 0), 0xFF00FF00u);
}

TEST(BitmapDrawing, AlphaOfThePixelsAndOfTheCallBlend) {
    CBitmap bitmap(2, 1);
    bitmap.setPixel(0, 0, 0x00000000u);  // keyed out by the skin
    bitmap.setPixel(1, 0, 0x80FFFFFFu);  // half white
    CDrawContext context(2, 1);
    context.setFillColor(kBlackCColor);
    context.fillRect(CRect(0, 0, 2, 1));
    // 0x80 is 128 of 255, so white over black comes out near 128, while alpha 0 leaves the black
    // as it was.
    bitmap.draw(&context, CRect(0, 0, 2, 1));
    EXPECT_EQ(fromArgb(context.getPixel(0, 0)), kBlackCColor);
    EXPECT_NEAR(fromArgb(context.getPixel(1, 0)).red, 128, 2);

    CBitmap* white = makeSolid(1, 1, kWhiteCColor);
    CDrawContext blended(1, 1);
    blended.setFillColor(kBlackCColor);
    blended.fillRect(CRect(0, 0, 1, 1));
    white->drawAlphaBlend(&blended, CRect(0, 0, 1, 1), CPoint(0, 0), 64);
    EXPECT_NEAR(fromArgb(blended.getPixel(0, 0)).red, 64, 2);
    white->forget();
}

TEST(BitmapDrawing, ChangedPixelsAreSeenByTheNextDraw) {
    CBitmap bitmap(1, 1);
    bitmap.setPixel(0, 0, toArgb(kRedCColor));
    CDrawContext context(1, 1);
    bitmap.draw(&context, CRect(0, 0, 1, 1));
    EXPECT_EQ(fromArgb(context.getPixel(0, 0)), kRedCColor);
    // Written straight into the pixel buffer, without setPixel, after the bitmap has been drawn
    // once; the second draw must not reuse an image kept from the first.
    bitmap.pixels()[0] = toArgb(kBlueCColor);
    bitmap.draw(&context, CRect(0, 0, 1, 1));
    EXPECT_EQ(fromArgb(context.getPixel(0, 0)), kBlueCColor);
}

TEST(DrawContext, PngWrittenReadsBackThroughTheBitmapLoader) {
    CDrawContext context(3, 2);
    context.setFillColor(kMagentaCColor);
    // Column 0 is left unpainted, so the file has to carry transparent pixels as well.
    context.fillRect(CRect(1, 0, 3, 2));
    const std::string path = std::string(::testing::TempDir()) + "context.png";
    ASSERT_TRUE(context.writePng(path));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.loadFromFile(path));
    EXPECT_EQ(bitmap.getPixel(0, 0), 0u);
    EXPECT_EQ(fromArgb(bitmap.getPixel(2, 1)), kMagentaCColor);
}
