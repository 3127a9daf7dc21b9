/*
 * Builds plain test bitmaps, compares a frame's image with a stored PNG, and turns mouse gestures
 * into the frame's event calls. The bitmap makers return an object whose reference belongs to the
 * caller. The comparison tolerates small differences per channel and a small share of differing
 * pixels, and it saves the actual image when it fails.
 */
#include <gtest/gtest.h>

#include "gui_test_support.h"

#include <cstdlib>
#include <cstdio>

CBitmap* makeStrip(CCoord width, CCoord imageHeight, int count, const std::vector<CColor>& colors) {
    CDrawContext context(width, imageHeight * count);
    for (int i = 0; i < count; i++) {
        CRect r(0, i * imageHeight, width, (i + 1) * imageHeight);
        // Colours repeat when there are fewer than images: with two, images 0, 2 and 4 share the
        // first. The list must not be empty, as the remainder would then divide by zero.
        context.setFillColor(colors[size_t(i) % colors.size()]);
        context.setFrameColor(kBlackCColor);
        context.drawRect(r, kDrawFilledAndStroked);
    }
    // The context ends with this function, so the images leave it as a bitmap of their own.
    return context.copyToBitmap();
}

CBitmap* makeSolid(CCoord width, CCoord height, const CColor& color) {
    auto* bitmap = new CBitmap(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) bitmap->setPixel(x, y, toArgb(color));
    return bitmap;
}

::testing::AssertionResult matchesReference(CFrame& frame, const std::string& name) {
    const std::string path = std::string(GUI_REFERENCE_DIR) + "/" + name + ".png";
    // Being set is enough, whatever the value. In this mode nothing is compared, so the result
    // says only whether the file was written.
    if (std::getenv("AURIVELLE_UPDATE_REFERENCES")) {
        if (!frame.writePng(path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    CBitmap reference;
    if (!reference.loadFromFile(path)) return ::testing::AssertionFailure() << "no reference image " << path;
    // Brings the back buffer up to date; without it the comparison could see an image from before
    // the latest changes.
    frame.update();
    CDrawContext* image = frame.getBackBuffer();
    if (reference.getWidth() != image->getWidth() || reference.getHeight() != image->getHeight())
        return ::testing::AssertionFailure() << name << ": size differs from the reference";

    // A pixel differs when a channel is off by more than kChannelSlack; text
    // and smooth edges may move a little between font and cairo versions.
    constexpr int kChannelSlack = 48;
    constexpr double kAllowedShare = 0.01;
    int differing = 0;
    for (int y = 0; y < image->getHeight(); y++) {
        for (int x = 0; x < image->getWidth(); x++) {
            const CColor a = fromArgb(image->getPixel(x, y));
            const CColor b = fromArgb(reference.getPixel(x, y));
            if (std::abs(a.red - b.red) > kChannelSlack || std::abs(a.green - b.green) > kChannelSlack ||
                std::abs(a.blue - b.blue) > kChannelSlack || std::abs(a.alpha - b.alpha) > kChannelSlack)
                differing++;
        }
    }
    const int total = image->getWidth() * image->getHeight();
    // The limit is cut to a whole number: 200 by 100 pixels allow 200 to differ, but an image
    // under 100 pixels allows none.
    if (differing > int(total * kAllowedShare)) {
        const std::string actual = std::string(::testing::TempDir()) + name + "-actual.png";
        image->writePng(actual);
        return ::testing::AssertionFailure() << name << ": " << differing << " of " << total
                                             << " pixels differ; image written to " << actual;
    }
    return ::testing::AssertionSuccess();
}

void press(CFrame& frame, CPoint where, long buttons) { frame.onMouseDown(where, buttons); }

void drag(CFrame& frame, CPoint from, CPoint to, long buttons) {
    // In ten steps, as a real drag arrives.
    for (int i = 1; i <= 10; i++) {
        // The start point itself is not sent; step 10 lands exactly on the end point.
        CPoint p(from.h + (to.h - from.h) * i / 10, from.v + (to.v - from.v) * i / 10);
        frame.onMouseMoved(p, buttons);
    }
}

void release(CFrame& frame, CPoint where, long buttons) { frame.onMouseUp(where, buttons); }

void click(CFrame& frame, CPoint where, long buttons) {
    press(frame, where, buttons);
    release(frame, where, buttons);
}
