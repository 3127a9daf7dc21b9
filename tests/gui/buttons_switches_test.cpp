#include <gtest/gtest.h>

#include "gui_test_support.h"

namespace {

struct ButtonFixture : ::testing::Test {
    CFrame frame{CRect(0, 0, 100, 100), nullptr, nullptr};
    RecordingListener listener;
    // Two 20 x 10 images: red on top (off / released), blue below (on / pressed).
    CBitmap* strip = makeStrip(20, 10, 2, {kRedCColor, kBlueCColor});

    ~ButtonFixture() override { strip->forget(); }
    CColor centre() { return fromArgb(frame.getPixel(10, 5)); }
};

} // namespace

TEST_F(ButtonFixture, OnOffButtonTogglesAndShowsTheBottomHalfWhenOn) {
    auto* button = new COnOffButton(CRect(0, 0, 20, 10), &listener, 4, strip);
    frame.addView(button);
    EXPECT_EQ(centre(), kRedCColor);
    click(frame, CPoint(10, 5));
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(centre(), kBlueCColor);
    click(frame, CPoint(10, 5));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(centre(), kRedCColor);
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_FLOAT_EQ(listener.changes[0].value, 1.0f);
    EXPECT_FLOAT_EQ(listener.changes[1].value, 0.0f);
    click(frame, CPoint(10, 5), kRButton);  // only the left button toggles
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_TRUE(button->isTypeOf("COnOffButton"));
    EXPECT_TRUE(button->isTypeOf("CControl"));
    EXPECT_FALSE(button->isTypeOf("CKnob"));
}

TEST_F(ButtonFixture, KickButtonIsPressedOnlyWhileThePointerIsOverIt) {
    auto* kick = new CKickButton(CRect(0, 0, 20, 10), &listener, 9, 10, strip);
    frame.addView(kick);
    press(frame, CPoint(10, 5));
    EXPECT_FLOAT_EQ(kick->getValue(), 1.0f);
    EXPECT_EQ(centre(), kBlueCColor);
    EXPECT_TRUE(listener.changes.empty());  // nothing is reported before the release
    CPoint outside(60, 60), inside(5, 5);
    frame.onMouseMoved(outside, kLButton);
    EXPECT_FLOAT_EQ(kick->getValue(), 0.0f);
    frame.onMouseMoved(inside, kLButton);
    EXPECT_FLOAT_EQ(kick->getValue(), 1.0f);
    release(frame, inside);
    EXPECT_FLOAT_EQ(kick->getValue(), 0.0f);
    EXPECT_EQ(centre(), kRedCColor);
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_FLOAT_EQ(listener.changes[0].value, 1.0f);
    EXPECT_FLOAT_EQ(listener.changes[1].value, 0.0f);
}

TEST_F(ButtonFixture, KickButtonReleasedOutsideReportsOnlyTheRelease) {
    auto* kick = new CKickButton(CRect(0, 0, 20, 10), &listener, 9, 10, strip);
    frame.addView(kick);
    press(frame, CPoint(10, 5));
    CPoint outside(60, 60);
    frame.onMouseMoved(outside, kLButton);
    release(frame, outside);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_FLOAT_EQ(listener.changes[0].value, 0.0f);
}

TEST(Switch, PositionsFollowThePointerAndTheValueStepsEvenly) {
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    RecordingListener listener;
    CBitmap* strip = makeStrip(60, 30, 3, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* vertical = new CVerticalSwitch(CRect(0, 0, 60, 30), &listener, 1, 3, 30, 3, strip);
    auto* horizontal = new CHorizontalSwitch(CRect(0, 50, 60, 80), &listener, 2, 3, 30, 3, strip);
    strip->forget();
    frame.addView(vertical);
    frame.addView(horizontal);

    // 30 px of height (vertical) or 60 px of strip width (horizontal) in three zones.
    struct Case { CControl* control; CPoint where; float value; CColor shown; } cases[] = {
        {vertical, CPoint(30, 2), 0.0f, kRedCColor},
        {vertical, CPoint(30, 12), 0.5f, kGreenCColor},
        {vertical, CPoint(30, 29), 1.0f, kBlueCColor},
        {horizontal, CPoint(5, 65), 0.0f, kRedCColor},
        {horizontal, CPoint(25, 65), 0.5f, kGreenCColor},
        {horizontal, CPoint(59, 65), 1.0f, kBlueCColor},
    };
    for (auto c : cases) {
        click(frame, c.where);
        EXPECT_FLOAT_EQ(c.control->getValue(), c.value) << c.where.h << "," << c.where.v;
        EXPECT_FLOAT_EQ(listener.lastValue(), c.value);
        const CRect r = c.control->getViewSize();
        EXPECT_EQ(fromArgb(frame.getPixel(r.left + 30, r.top + 15)), c.shown) << c.where.h << "," << c.where.v;
    }
}

TEST(Switch, ValueRoundsToTheNearestPositionWhenDrawn) {
    CVerticalSwitch sw(CRect(0, 0, 10, 10), nullptr, 0, 3, 10, 3, nullptr);
    struct Case { float value; long position; } cases[] = {
        {0.0f, 0}, {0.24f, 0}, {0.26f, 1}, {0.74f, 1}, {0.76f, 2}, {1.0f, 2}, {1.7f, 2}, {-1.0f, 0},
    };
    for (auto c : cases) {
        sw.setValue(c.value);
        EXPECT_EQ(sw.getPosition(), c.position) << c.value;
    }
}

TEST(Switch, SinglePositionSwitchStaysAtZero) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* sw = new CVerticalSwitch(CRect(0, 0, 10, 10), nullptr, 0, 1, 10, 1, nullptr);
    frame.addView(sw);
    click(frame, CPoint(5, 9));
    EXPECT_FLOAT_EQ(sw->getValue(), 0.0f);
}

TEST(VuMeter, LightsWholeLedsAndFallsByTheStepBetweenDraws) {
    CFrame frame(CRect(0, 0, 20, 100), nullptr, nullptr);
    CBitmap* on = makeSolid(10, 100, kGreenCColor);
    CBitmap* off = makeSolid(10, 100, kBlackCColor);
    auto* meter = new CVuMeter(CRect(0, 0, 10, 100), on, off, 10, kVertical);
    on->forget();
    off->forget();
    frame.addView(meter);

    meter->setValue(0.55f);  // 6 of 10
    meter->setDirty();
    EXPECT_EQ(meter->getLitLeds(), 6);
    EXPECT_EQ(fromArgb(frame.getPixel(5, 41)), kGreenCColor);
    EXPECT_EQ(fromArgb(frame.getPixel(5, 38)), kBlackCColor);

    meter->setValue(1.0f);
    frame.update();
    meter->setValue(0.0f);
    frame.update();  // shows 0.9: nine LEDs
    EXPECT_NEAR(meter->getValue(), 0.9f, 1e-6f);
    EXPECT_EQ(fromArgb(frame.getPixel(5, 11)), kGreenCColor);
    EXPECT_EQ(fromArgb(frame.getPixel(5, 8)), kBlackCColor);
}

TEST(SplashScreen, ClickShowsTheBitmapModallyAndTheNextClickHidesIt) {
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    RecordingListener listener;
    CBitmap* picture = makeSolid(40, 40, kYellowCColor);
    auto* splash = new CSplashScreen(CRect(0, 0, 10, 10), &listener, 1020, picture, CRect(30, 30, 70, 70));
    picture->forget();
    auto* knob = new CKnob(CRect(80, 80, 100, 100), nullptr, 0, nullptr, nullptr);
    frame.addView(splash);
    frame.addView(knob);

    click(frame, CPoint(5, 5));
    EXPECT_FLOAT_EQ(splash->getValue(), 1.0f);
    EXPECT_EQ(frame.getModalView(), splash);
    EXPECT_EQ(fromArgb(frame.getPixel(50, 50)), kYellowCColor);
    knob->setValue(0.5f);
    click(frame, CPoint(90, 90), kLButton | kControl);  // other views are out of reach
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);

    click(frame, CPoint(50, 50));
    EXPECT_FLOAT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_NE(fromArgb(frame.getPixel(50, 50)), kYellowCColor);
    ASSERT_EQ(listener.changes.size(), 2u);
}
