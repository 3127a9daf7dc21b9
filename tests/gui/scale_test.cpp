// Drawing at a scale: the image has scale pixels a unit, shapes and text are
// drawn at that resolution, and the frame maps window pixels back to units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/screen_scale.h"

namespace {

// Mean of the three channels weighted by alpha, from 0 to 255: white at alpha 128 gives 128, as
// opaque mid grey does.
double brightness(uint32_t argb) {
    const CColor c = fromArgb(argb);
    // On a transparent image only the coverage counts.
    return c.alpha / 255.0 * (c.red + c.green + c.blue) / 3.0;
}

using Image = std::vector<std::vector<double>>;

// Rows come first, so a pixel is image[y][x]; the size is in pixels and grows with the context's
// scale.
Image brightnessOf(const CDrawContext& context) {
    Image image(size_t(context.getPixelHeight()), std::vector<double>(size_t(context.getPixelWidth())));
    for (int y = 0; y < context.getPixelHeight(); y++)
        for (int x = 0; x < context.getPixelWidth(); x++) image[size_t(y)][size_t(x)] = brightness(context.getPixel(x, y));
    return image;
}

// Blown up twice by bilinear filtering, as a host scaling a 1x window does.
Image blownUp(const Image& small) {
    // The width is taken from the first row, so the image needs at least one row.
    const size_t h = small.size(), w = small[0].size();
    Image big(h * 2, std::vector<double>(w * 2));
    auto at = [&](double y, double x) {
        const double cy = std::clamp(y, 0.0, double(h - 1)), cx = std::clamp(x, 0.0, double(w - 1));
        const size_t y0 = size_t(cy), x0 = size_t(cx);
        // At the right and bottom edges the neighbour is the pixel itself, which keeps the indices
        // in range and repeats the border.
        const size_t y1 = std::min(y0 + 1, h - 1), x1 = std::min(x0 + 1, w - 1);
        const double fy = cy - double(y0), fx = cx - double(x0);
        return (small[y0][x0] * (1 - fx) + small[y0][x1] * fx) * (1 - fy) +
               (small[y1][x0] * (1 - fx) + small[y1][x1] * fx) * fy;
    };
    // Pixel centres are mapped, not corners. Column 1 of the big image lands at 1.5 / 2 - 0.5 =
    // 0.25, three parts pixel 0 and one part pixel 1; column 0 lands at -0.25 and is clamped to 0.
    for (size_t y = 0; y < h * 2; y++)
        for (size_t x = 0; x < w * 2; x++) big[y][x] = at((double(y) + 0.5) / 2 - 0.5, (double(x) + 0.5) / 2 - 0.5);
    return big;
}

// Sum of squared differences of neighbouring pixels: sharp edges score high.
double edgeEnergy(const Image& image) {
    double energy = 0;
    for (size_t y = 0; y + 1 < image.size(); y++)
        for (size_t x = 0; x + 1 < image[y].size(); x++) {
            // Squaring is what rewards sharpness: a jump of 255 in one step scores 65025, the same
            // jump spread over two steps of 127.5 only half that.
            const double dx = image[y][x + 1] - image[y][x], dy = image[y + 1][x] - image[y][x];
            energy += dx * dx + dy * dy;
        }
    return energy;
}

void drawLabel(CDrawContext& context) {
    context.setFontColor(kWhiteCColor);
    context.setFont(kNormalFont, 11);
    // The rectangle is in units, so the same call fills the context at any scale and only the
    // resolution differs.
    context.drawString("Stereo Pan 0.50", CRect(0, 0, context.getWidth(), context.getHeight()), false, kLeftText);
}

} // namespace

TEST(Scale, TheImageHasScalePixelsAUnit) {
    struct Case {
        double scale;
        CCoord width, height;
    } cases[] = {{1, 920, 434}, {1.25, 1150, 543}, {1.5, 1380, 651}, {2, 1840, 868}, {3, 2760, 1302}};
    for (const Case& c : cases) {
        // A fractional pixel size goes up to the next whole pixel: 434 * 1.25 = 542.5 gives 543.
        CDrawContext context(920, 434, c.scale);
        EXPECT_EQ(context.getWidth(), 920) << c.scale;
        EXPECT_EQ(context.getPixelWidth(), c.width) << c.scale;
        EXPECT_EQ(context.getPixelHeight(), c.height) << c.scale;
    }
}

TEST(Scale, ShapesCoverTheirScaledPixelsDrawnAtTheScale) {
    CDrawContext context(40, 40, 2);
    context.setFillColor(kRedCColor);
    // Units 10 to 20 become pixels 20 to 39, with the right and bottom edges excluded; pixel 40
    // must stay as transparent as the untouched image.
    context.fillRect(CRect(10, 10, 20, 20));
    EXPECT_EQ(fromArgb(context.getPixel(20, 20)), kRedCColor);
    EXPECT_EQ(fromArgb(context.getPixel(39, 39)), kRedCColor);
    EXPECT_EQ(context.getPixel(40, 40), 0u);
    EXPECT_EQ(context.getPixel(19, 19), 0u);

    // A one-unit line is two pixels thick, not one blown up into a blur.
    CDrawContext lines(40, 40, 2);
    lines.setFrameColor(kRedCColor);
    // At scale 2 the line at unit 5 fills pixel rows 10 and 11, so rows 9 and 12 must be left
    // alone.
    lines.drawLine(CPoint(2, 5), CPoint(30, 5));
    EXPECT_EQ(fromArgb(lines.getPixel(30, 10)), kRedCColor);
    EXPECT_EQ(fromArgb(lines.getPixel(30, 11)), kRedCColor);
    EXPECT_EQ(lines.getPixel(30, 9), 0u);
    EXPECT_EQ(lines.getPixel(30, 12), 0u);
}

TEST(Scale, TextAtTwoIsSharperThanTheOneTimesPictureBlownUp) {
    CDrawContext one(120, 20, 1);
    drawLabel(one);
    CDrawContext two(120, 20, 2);
    drawLabel(two);
    // Both images are 240 x 40 pixels by now, so their sums run over the same number of pixels and
    // can be compared directly.
    const double native = edgeEnergy(brightnessOf(two));
    const double scaledUp = edgeEnergy(blownUp(brightnessOf(one)));
    // A zero here would mean that no text was drawn, and the comparison below would prove nothing.
    ASSERT_GT(scaledUp, 0);
    EXPECT_GT(native, scaledUp * 1.5) << native << " against " << scaledUp;
}

TEST(Scale, BitmapsAreSmoothedAboveOneAndExactAtOne) {
    CBitmap* bitmap = new CBitmap(2, 1);
    bitmap->pixels()[0] = 0xFF000000u;
    bitmap->pixels()[1] = 0xFFFFFFFFu;
    CDrawContext one(2, 1, 1);
    bitmap->draw(&one, CRect(0, 0, 2, 1));
    EXPECT_EQ(one.getPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(one.getPixel(1, 0), 0xFFFFFFFFu);

    CDrawContext two(2, 1, 2);
    bitmap->draw(&two, CRect(0, 0, 2, 1));
    // Pixels 1 and 2 lie on either side of the seam between black and white. Plain copying would
    // give 0 and 255; bilinear filtering gives about 64 and 191, well inside the limits.
    const double middleLeft = brightness(two.getPixel(1, 0)), middleRight = brightness(two.getPixel(2, 0));
    EXPECT_GT(middleLeft, 10.0);    // no longer pure black
    EXPECT_LT(middleRight, 245.0);  // no longer pure white
    EXPECT_LT(middleLeft, middleRight);
    bitmap->forget();
}

TEST(Scale, FrameTakesScalesFromOneToThreeOnly) {
    CFrame frame(CRect(0, 0, 920, 434), nullptr, nullptr);
    EXPECT_EQ(frame.getPixelWidth(), 920);
    // NaN is in the list because it is neither below 1 nor above 3, so a check written only as
    // those two comparisons would let it pass.
    for (double refused : {0.0, 0.5, 0.99, 3.01, 8.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(frame.setScale(refused)) << refused;
        EXPECT_EQ(frame.getScale(), 1.0);
    }
    ASSERT_TRUE(frame.setScale(2));
    EXPECT_EQ(frame.getPixelWidth(), 1840);
    EXPECT_EQ(frame.getPixelHeight(), 868);
    EXPECT_EQ(frame.getBackBuffer()->getPixelWidth(), 1840);
    EXPECT_EQ(frame.getWidth(), 920);  // views keep their units
    ASSERT_TRUE(frame.setSize(400, 300));
    EXPECT_EQ(frame.getPixelWidth(), 800);  // a new size keeps the scale
    CFrame scaled(CRect(0, 0, 100, 50), nullptr, nullptr, 1.5);
    EXPECT_EQ(scaled.getPixelWidth(), 150);
    // A scale out of range in the constructor falls back to 1 and is not cut down to 3.
    CFrame refused(CRect(0, 0, 100, 50), nullptr, nullptr, 9);
    EXPECT_EQ(refused.getScale(), 1.0);
}

TEST(Scale, WindowPixelsMapBackToUnits) {
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr, 2);
    // Single points round down: 41 / 2 = 20.5 and 61 / 2 = 30.5 give (20, 30), the unit that
    // contains the pixel.
    EXPECT_EQ(frame.fromWindow(41, 61), CPoint(20, 30));
    // Rectangles round outwards so that a repaint misses no part: 1.5 goes down to 1, while 3.5
    // and 4.5 go up to 4 and 5.
    EXPECT_EQ(frame.fromWindow(CRect(3, 3, 7, 9)), CRect(1, 1, 4, 5));
    ASSERT_TRUE(frame.setScale(1.5));
    EXPECT_EQ(frame.fromWindow(30, 31), CPoint(20, 20));
    EXPECT_EQ(frame.fromWindow(CRect(0, 0, 300, 150)), CRect(0, 0, 200, 100));
}

TEST(Scale, ControlsSitAtTheirScaledPlace) {
    CFrame frame(CRect(0, 0, 100, 60), nullptr, nullptr, 2);
    CBitmap* solid = makeSolid(20, 10, kRedCColor);
    auto* view = new CView(CRect(30, 20, 50, 30));
    view->setBackground(solid);
    solid->forget();
    frame.addView(view);
    EXPECT_EQ(fromArgb(frame.getPixel(60, 40)), kRedCColor);
    // The view's units 30 to 50 by 20 to 30 become pixels 60 to 99 by 40 to 59, so this is its
    // last pixel.
    EXPECT_EQ(fromArgb(frame.getPixel(99, 59)), kRedCColor);
    // This place would be red if the view had been drawn at its unscaled position.
    EXPECT_NE(fromArgb(frame.getPixel(31, 21)), kRedCColor);
}

TEST(Scale, ScreenScaleTextsAndLimits) {
    struct Case {
        const char* text;
        double dpiScale, factor;
    } cases[] = {{"192", 2, 192}, {"144", 1.5, 144}, {"96", 1, 96}, {"2", 2.0 / 96, 2},
                 {"", 0, 0},      {"abc", 0, 0},     {"-96", 0, 0}, {"96x", 0, 0}};
    // The same text is read in two ways: as dots per inch it is divided by 96, as a factor it is
    // taken as it stands. Text that is negative or has trailing characters gives 0, meaning no
    // scale.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(scaleFromDpiText(c.text), c.dpiScale) << c.text;
        EXPECT_DOUBLE_EQ(scaleFromFactorText(c.text), c.factor) << c.text;
    }
    EXPECT_DOUBLE_EQ(scaleFromDpiText(nullptr), 0);
    EXPECT_EQ(usableScale(0), 1.0);
    EXPECT_EQ(usableScale(0.5), 1.0);
    EXPECT_EQ(usableScale(1.75), 1.75);
    // Too large a scale is cut to 3, but an infinite one counts as unusable and gives 1.
    EXPECT_EQ(usableScale(5), 3.0);
    EXPECT_EQ(usableScale(std::numeric_limits<double>::infinity()), 1.0);
}
