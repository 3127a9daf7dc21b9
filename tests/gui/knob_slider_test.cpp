/*
 * Moves knobs and sliders by mouse, wheel and arrow keys and checks the resulting value, the
 * handle position and what the listener is told. Events go in through the frame, as in real use,
 * so its routing, knob mode and focus are part of what is tested. The two fixtures each give a
 * frame that owns one control and a listener that records its reports. Expected values in the
 * tables follow from the geometry of the control, so changing a rectangle or handle size means
 * working them out again.
 */
#include <gtest/gtest.h>

#include "gui_test_support.h"

namespace {

struct KnobFixture : ::testing::Test {
    CFrame frame{CRect(0, 0, 100, 100), nullptr, nullptr};
    RecordingListener listener;
    // The frame takes the knob over in the constructor below, so no test deletes it. Its centre is
    // (25, 25), from which the drag distances and angles in the tests are measured.
    CKnob* knob = new CKnob(CRect(0, 0, 50, 50), &listener, 7, nullptr, nullptr);

    KnobFixture() { frame.addView(knob); }
};

} // namespace

TEST_F(KnobFixture, LinearDragCoversTheRangeIn200PixelsUpOrRight) {
    frame.setKnobMode(kLinearMode);
    // The expected value is start + (dx - dy) / 200, held to 0..1: a drag of 60 down from 0.5
    // gives 0.5 - 60 / 200 = 0.2. With shift the divisor is 300, so 150 up gives 0.5.
    struct Case { float start; CCoord dx, dy; long buttons; float expected; } cases[] = {
        {0.0f, 0, -100, kLButton, 0.5f},
        {0.0f, 50, -50, kLButton, 0.5f},
        {0.0f, 100, 0, kLButton, 0.5f},
        {0.5f, 0, 60, kLButton, 0.2f},
        {0.5f, -40, 0, kLButton, 0.3f},
        {0.0f, 0, -400, kLButton, 1.0f},          // clamped at the top
        {0.2f, -100, 0, kLButton, 0.0f},          // and at the bottom
        {0.0f, 0, -150, kLButton | kShift, 0.5f}, // shift: 1.5 times the distance
    };
    for (auto c : cases) {
        knob->setValue(c.start);
        // Otherwise a report from the case before could satisfy the checks below.
        listener.changes.clear();
        const CPoint from(25, 25);
        press(frame, from, c.buttons);
        drag(frame, from, CPoint(25 + c.dx, 25 + c.dy), c.buttons);
        release(frame, CPoint(25 + c.dx, 25 + c.dy), c.buttons);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5f) << c.start << " " << c.dx << "," << c.dy;
        ASSERT_FALSE(listener.changes.empty());
        EXPECT_EQ(listener.changes.back().tag, 7);
        EXPECT_NEAR(listener.lastValue(), c.expected, 1e-5f);
    }
}

TEST_F(KnobFixture, ShiftPressedMidDragSlowsDownWithoutAJump) {
    frame.setKnobMode(kLinearMode);
    knob->setValue(0.0f);
    press(frame, CPoint(25, 25));
    drag(frame, CPoint(25, 25), CPoint(25, -15));  // 40 px: 0.2
    EXPECT_NEAR(knob->getValue(), 0.2f, 1e-5f);
    CPoint same(25, -15);
    frame.onMouseMoved(same, kLButton | kShift);   // no movement, no change
    EXPECT_NEAR(knob->getValue(), 0.2f, 1e-5f);
    // The step on which shift is first seen (3 px) still counts at 200 px a
    // range, the other 27 px at 300.
    drag(frame, CPoint(25, -15), CPoint(25, -45), kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.2f + 3.0f / 200.0f + 27.0f / 300.0f, 1e-5f);
}

TEST_F(KnobFixture, ClickWithoutMovementKeepsTheValue) {
    for (int mode : {int(kLinearMode), int(kCircularMode)}) {
        frame.setKnobMode(mode);
        knob->setValue(0.3f);
        listener.changes.clear();
        // The point is off centre, at 45 degrees, which stands for (225 - 45) / 270 = 0.67; a knob
        // that jumped to the pointer on the press would leave 0.3.
        click(frame, CPoint(40, 10));
        EXPECT_FLOAT_EQ(knob->getValue(), 0.3f) << mode;
        EXPECT_TRUE(listener.changes.empty()) << mode;
    }
}

TEST_F(KnobFixture, CircularDragFollowsTheAngleFrom225DegreesClockwise) {
    frame.setKnobMode(kCircularMode);
    // The scale runs 270 degrees clockwise from 225: the top is at 90 degrees, so (225 - 90) / 270
    // = 0.5; right is 225 / 270 = 0.833 and left is 45 / 270 = 0.167.
    struct Case { CPoint to; float expected; } cases[] = {
        {CPoint(25, 0), 0.5f},        // top
        {CPoint(50, 25), 0.8333333f}, // right
        {CPoint(0, 25), 0.1666667f},  // left
    };
    for (auto c : cases) {
        knob->setValue(0.5f);
        press(frame, CPoint(25, 1));
        CPoint to = c.to;
        frame.onMouseMoved(to, kLButton);
        release(frame, to);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-4f) << c.to.h << "," << c.to.v;
    }
}

TEST_F(KnobFixture, CircularDragDoesNotJumpAcrossTheGapAtTheBottom) {
    frame.setKnobMode(kCircularMode);
    knob->setValue(0.9f);
    press(frame, CPoint(49, 40));        // bottom right: near the top end
    CPoint right(49, 40);
    frame.onMouseMoved(right, kLButton);
    // The press point stands at about -32 degrees, or 0.95, and this one at about 221 degrees, or
    // 0.01. So large a step means that the pointer crossed the gap, and the value has to stop at
    // the end it was near.
    CPoint bottomLeft(2, 45);            // across the gap: would be near 0
    frame.onMouseMoved(bottomLeft, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
}

TEST_F(KnobFixture, AltSwitchesToTheOtherMode) {
    frame.setKnobMode(kLinearMode);
    knob->setValue(0.5f);
    // By distance the move below would be 25 right and 24 down, giving only 0.505, so the two
    // modes cannot be confused.
    press(frame, CPoint(25, 1), kLButton | kAlt);
    CPoint right(50, 25);
    frame.onMouseMoved(right, kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 0.8333333f, 1e-4f);  // the angle, not the distance
}

TEST_F(KnobFixture, ControlClickRestoresTheDefaultValue) {
    knob->setDefaultValue(0.25f);
    knob->setValue(0.9f);
    click(frame, CPoint(25, 25), kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(listener.lastValue(), 0.25f);
}

TEST_F(KnobFixture, WheelStepsATenthOrAHundredthWithShift) {
    knob->setValue(0.5f);
    EXPECT_TRUE(frame.onWheel(CPoint(25, 25), 1.0f, 0));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6f);
    EXPECT_TRUE(frame.onWheel(CPoint(25, 25), -1.0f, kShift));
    EXPECT_NEAR(knob->getValue(), 0.59f, 1e-6f);
    EXPECT_NEAR(listener.lastValue(), 0.59f, 1e-6f);
    EXPECT_FALSE(frame.onWheel(CPoint(80, 80), 1.0f, 0));  // nothing there
}

TEST_F(KnobFixture, RightClickIsLeftToTheViewsBelow) {
    knob->setValue(0.5f);
    CPoint where(25, 25);
    EXPECT_EQ(frame.onMouseDown(where, kRButton), kMouseEventNotHandled);
    // This also shows that setValue by itself reports nothing; the listener hears of user input
    // only.
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(KnobFixture, DraggedKnobBecomesTheFocusView) {
    EXPECT_EQ(frame.getFocusView(), nullptr);
    click(frame, CPoint(25, 25));
    EXPECT_EQ(frame.getFocusView(), knob);
}

TEST(Knob, HandleSitsOnTheArcInsideTheInset) {
    // Half the width less an inset of 3 gives the radius 22. At 225 degrees the handle is 22 *
    // 0.707 = 15.56 left of and below the centre: 9.44 and 40.56, rounded to (9, 41).
    CKnob knob(CRect(0, 0, 50, 50), nullptr, 0, nullptr, nullptr);
    struct Case { float value; CPoint point; } cases[] = {
        {0.0f, CPoint(9, 41)},   // 225 degrees, radius 22
        {0.5f, CPoint(25, 3)},   // straight up
        {1.0f, CPoint(41, 41)},  // -45 degrees
    };
    for (auto c : cases) {
        knob.setValue(c.value);
        CPoint p;
        knob.valueToPoint(p);
        EXPECT_EQ(p, c.point) << c.value;
        // Points are whole pixels, and one pixel at radius 22 is about 2.6 degrees, or 0.01 of the
        // range, hence the slack.
        EXPECT_NEAR(knob.valueFromPoint(p), c.value, 0.02f) << c.value;
    }
}

TEST(AnimKnob, ValuePicksTheFrameDownToWholeImages) {
    CBitmap* strip = makeStrip(50, 50, 60, {kRedCColor, kBlueCColor});
    CAnimKnob knob(CRect(0, 0, 50, 50), nullptr, 0, strip->getHeight() / 50, 50, strip);
    strip->forget();
    // The index is value * 59 cut to a whole number: 0.5 gives 29.5 and so 29, 0.999 gives 58.9
    // and so 58. Values outside 0..1 take the first or last image.
    struct Case { float value; long frame; } cases[] = {
        {0.0f, 0}, {1.0f, 59}, {0.5f, 29}, {0.999f, 58}, {1.5f, 59}, {-0.5f, 0},
    };
    for (auto c : cases) {
        knob.setValue(c.value);
        EXPECT_EQ(knob.getFrameIndex(), c.frame) << c.value;
    }
    EXPECT_EQ(knob.getNumSubPixmaps(), 60);
}

namespace {

struct SliderFixture : ::testing::Test {
    CFrame frame{CRect(0, 0, 200, 200), nullptr, nullptr};
    RecordingListener listener;
    // Declared before the slider, whose initializer uses it; members are set up in the order of
    // declaration.
    CBitmap* handle = makeSolid(10, 10, kWhiteCColor);
    // Horizontal, left-aligned: the handle's left edge runs from 10 to 100.
    CSlider* slider = new CSlider(CRect(10, 20, 110, 30), &listener, 3, 10, 100, handle, nullptr, CPoint(0, 0));

    SliderFixture() {
        handle->forget();
        frame.addView(slider);
    }
};

} // namespace

TEST_F(SliderFixture, HandleCentreFollowsThePointer) {
    // The pointer sits 4 px into the 10 px handle: x = 59 puts the left edge at 55, and (55 - 10)
    // / 90 = 0.5. Pointers beyond the ends leave the handle at 10 or 100.
    struct Case { CCoord x; float value; CCoord handleLeft; } cases[] = {
        {14, 0.0f, 10}, {59, 0.5f, 55}, {104, 1.0f, 100}, {0, 0.0f, 10}, {190, 1.0f, 100},
    };
    for (auto c : cases) {
        slider->setValue(0.3f);
        press(frame, CPoint(60, 25));
        CPoint to(c.x, 25);
        frame.onMouseMoved(to, kLButton);
        release(frame, to);
        EXPECT_NEAR(slider->getValue(), c.value, 1e-6f) << c.x;
        EXPECT_EQ(slider->getHandleRect().left, c.handleLeft) << c.x;
        EXPECT_NEAR(listener.lastValue(), c.value, 1e-6f) << c.x;
    }
}

TEST_F(SliderFixture, ShiftDragMovesATenthAsFar) {
    press(frame, CPoint(59, 25));
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-6f);
    CPoint far(104, 25);
    // The pointer moves 45 px, which counts as 4.5 with shift; 4.5 of the 90 px travel is 0.05.
    frame.onMouseMoved(far, kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 0.55f, 1e-6f);
    release(frame, far);
}

TEST_F(SliderFixture, ControlClickRestoresTheDefaultValue) {
    slider->setDefaultValue(0.75f);
    slider->setValue(0.1f);
    // Without the control key this click would move the handle to (20 - 4 - 10) / 90, about 0.07.
    click(frame, CPoint(20, 25), kLButton | kControl);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(listener.lastValue(), 0.75f);
}

TEST_F(SliderFixture, FixedHandleIgnoresClicksBesideIt) {
    slider->setFreeClick(false);
    slider->setValue(0.0f);  // handle at 10..20
    press(frame, CPoint(80, 25));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    release(frame, CPoint(80, 25));
    press(frame, CPoint(12, 25));  // grabbed 2 px into the handle
    // The grab point is kept instead of centring the handle: 57 - 2 = 55 for the left edge, which
    // is halfway.
    CPoint to(57, 25);
    frame.onMouseMoved(to, kLButton);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-6f);
    release(frame, to);
}

TEST(Slider, VerticalSliderHasItsTopEndAtOne) {
    CFrame frame(CRect(0, 0, 50, 120), nullptr, nullptr);
    CBitmap* handle = makeSolid(10, 20, kWhiteCColor);
    auto* slider = new CSlider(CRect(0, 0, 10, 100), nullptr, 0, 0, 80, handle, nullptr, CPoint(0, 0), kVertical);
    handle->forget();
    frame.addView(slider);
    // Here the pointer sits 9 px into the 20 px handle, and the value is 1 - top / 80: y = 49
    // gives top 40 and so 0.5.
    struct Case { CCoord y; float value; CCoord handleTop; } cases[] = {
        {9, 1.0f, 0}, {89, 0.0f, 80}, {49, 0.5f, 40},
    };
    for (auto c : cases) {
        press(frame, CPoint(5, c.y));
        release(frame, CPoint(5, c.y));
        EXPECT_NEAR(slider->getValue(), c.value, 1e-6f) << c.y;
        EXPECT_EQ(slider->getHandleRect().top, c.handleTop) << c.y;
    }
}

TEST(Slider, HandleWiderThanTheSliderGivesAFiniteValue) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    CBitmap* handle = makeSolid(30, 10, kWhiteCColor);
    // A handle 30 wide in a slider 20 wide leaves a travel of 20 - 30 = -10, so the end lies
    // before the start.
    auto* slider = new CSlider(CRect(0, 0, 20, 10), nullptr, 0, 0, -10, handle, nullptr, CPoint(0, 0));
    handle->forget();
    frame.addView(slider);
    click(frame, CPoint(15, 5));
    // A NaN would fail both comparisons, so the pair also checks that the value is a number.
    EXPECT_GE(slider->getValue(), 0.0f);
    EXPECT_LE(slider->getValue(), 1.0f);
}

TEST(KnobAndSlider, WheelAndArrowKeysStepByTheWheelIncrement) {
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    RecordingListener listener;
    CBitmap* handle = makeSolid(10, 10, kWhiteCColor);
    auto* knob = new CKnob(CRect(0, 0, 50, 50), &listener, 1, nullptr, nullptr);
    auto* slider = new CSlider(CRect(60, 20, 160, 30), &listener, 2, 60, 150, handle, nullptr, CPoint(0, 0));
    handle->forget();
    frame.addView(knob);
    frame.addView(slider);
    // The result is 1 when the control used the key and -1 when it did not; the value must then
    // stay as it was.
    struct Case { float start; uint8_t virt; uint8_t modifier; long result; float expected; } cases[] = {
        {0.5f, VKEY_UP, 0, 1, 0.6f},
        {0.5f, VKEY_RIGHT, 0, 1, 0.6f},
        {0.5f, VKEY_DOWN, 0, 1, 0.4f},
        {0.5f, VKEY_LEFT, MODIFIER_SHIFT, 1, 0.49f},
        {0.95f, VKEY_UP, 0, 1, 1.0f},   // clamped at the top
        {0.5f, VKEY_HOME, 0, -1, 0.5f},  // left to the frame
    };
    struct Target { CControl* control; CPoint inside; } targets[] = {{knob, CPoint(25, 25)}, {slider, CPoint(100, 25)}};
    for (auto t : targets) {
        // Keys go to the focus view, whereas the wheel goes to the view under the pointer, hence
        // the point kept with each target.
        frame.setFocusView(t.control);
        for (auto c : cases) {
            t.control->setValue(c.start);
            VstKeyCode key;
            key.virt = c.virt;
            key.modifier = c.modifier;
            EXPECT_EQ(frame.onKeyDown(key), c.result) << t.control->getTag() << " " << int(c.virt);
            EXPECT_NEAR(t.control->getValue(), c.expected, 1e-6f) << t.control->getTag() << " " << int(c.virt);
        }
        t.control->setValue(0.5f);
        EXPECT_TRUE(frame.onWheel(t.inside, -1.0f, kShift));
        EXPECT_NEAR(t.control->getValue(), 0.49f, 1e-6f) << t.control->getTag();
        // A disabled control is passed over by the wheel as well, so the value stays at the 0.49
        // just reached.
        t.control->setMouseEnabled(false);
        EXPECT_FALSE(frame.onWheel(t.inside, 1.0f, 0));
        EXPECT_NEAR(t.control->getValue(), 0.49f, 1e-6f) << t.control->getTag();
    }
}
