/*
 * Exercises a frame's handling of mouse input, redrawing and object lifetimes without opening a
 * window: the frames here get a null parent, and the tests read their image back with getPixel.
 * Views are made with new and handed over through addView, after which the frame owns them, so a
 * test's raw pointer stays valid only while the frame holds the view. Mouse helpers drive the
 * frame, which picks the view, and ProbeView records what arrived. Drawing is driven by idle,
 * which picks up dirty marks, including those set from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui_test_support.h"

namespace {

// Records the mouse events it gets and answers with a chosen result.
struct ProbeView : CView {
    // Returned by onMouseDown alone, so a test can change it between clicks to make the view take
    // or decline the next press.
    CMouseEventResult answer;
    std::vector<long> downs, moves, ups;
    int draws = 0;
    CColor color;
    ProbeView(const CRect& r, CMouseEventResult a, CColor c = kWhiteCColor) : CView(r), answer(a), color(c) {}
    CMouseEventResult onMouseDown(CPoint&, const long& buttons) override {
        downs.push_back(buttons);
        return answer;
    }
    CMouseEventResult onMouseMoved(CPoint&, const long& buttons) override {
        moves.push_back(buttons);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const long& buttons) override {
        ups.push_back(buttons);
        return kMouseEventHandled;
    }
    void draw(CDrawContext* context) override {
        draws++;
        context->setFillColor(color);
        context->fillRect(size);
        // Clearing the mark ends the redraw cycle; a view left dirty would be drawn again at the
        // next idle and spoil the draw counts.
        setDirty(false);
    }
};

// Removes (and so deletes) itself when clicked.
struct SelfRemovingView : CView {
    explicit SelfRemovingView(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(CPoint&, const long&) override {
        // The view may already be deleted when removeView returns, so nothing after this call may
        // touch a member.
        getFrame()->removeView(this, true);
        return kMouseEventHandled;
    }
};

} // namespace

TEST(Frame, ButtonFlagsReachTheViewAsGiven) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* probe = new ProbeView(CRect(0, 0, 50, 50), kMouseEventHandled);
    frame.addView(probe);
    // The last entry combines a button with two modifier keys, which shows that the frame does not
    // strip or split the flags on the way.
    for (long buttons : {long(kLButton), long(kRButton), long(kMButton), long(kLButton | kShift | kControl)}) {
        click(frame, CPoint(10, 10), buttons);
        EXPECT_EQ(probe->downs.back(), buttons);
    }
    EXPECT_EQ(long(kRButton), 8);
    CPoint where;
    EXPECT_EQ(frame.getCurrentMouseLocation(where), CPoint(10, 10));
}

TEST(Frame, TopViewGetsTheClickAndUnhandledClicksGoDown) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* below = new ProbeView(CRect(0, 0, 50, 50), kMouseEventHandled);
    auto* above = new ProbeView(CRect(0, 0, 20, 20), kMouseEventNotHandled);
    frame.addView(below);
    frame.addView(above);
    press(frame, CPoint(5, 5));
    // Both views contain (5, 5). The upper one is asked first and declines, so each records
    // exactly one press.
    EXPECT_EQ(above->downs.size(), 1u);
    EXPECT_EQ(below->downs.size(), 1u);
    drag(frame, CPoint(5, 5), CPoint(30, 30));
    release(frame, CPoint(30, 30));
    EXPECT_EQ(below->moves.size(), 10u);  // the view that took the press follows the drag
    EXPECT_EQ(below->ups.size(), 1u);
    EXPECT_TRUE(above->moves.empty());

    // With this answer the upper view would keep the click if it were asked, so a count still at 1
    // can only come from its being disabled.
    above->answer = kMouseEventHandled;
    above->setMouseEnabled(false);
    click(frame, CPoint(5, 5));
    EXPECT_EQ(above->downs.size(), 1u);  // disabled views are passed over
    EXPECT_EQ(frame.getViewAt(CPoint(5, 5)), below);
}

TEST(Frame, PressHandledWithoutTrackingGetsNoMovesOrRelease) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    // (9, 9) is still inside the view, so missing moves and releases follow from this answer and
    // not from the pointer leaving.
    auto* probe = new ProbeView(CRect(0, 0, 50, 50), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame.addView(probe);
    press(frame, CPoint(5, 5));
    drag(frame, CPoint(5, 5), CPoint(9, 9));
    release(frame, CPoint(9, 9));
    EXPECT_TRUE(probe->moves.empty());
    EXPECT_TRUE(probe->ups.empty());
}

TEST(Frame, ViewMayRemoveItselfWhileHandlingAClick) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    frame.addView(new SelfRemovingView(CRect(0, 0, 50, 50)));
    press(frame, CPoint(5, 5));
    // The view that took the press no longer exists here; the frame must have dropped it as the
    // target of the drag.
    drag(frame, CPoint(5, 5), CPoint(9, 9));
    release(frame, CPoint(9, 9));
    EXPECT_EQ(frame.getNbViews(), 0);
}

TEST(Frame, RemovingWithoutForgetKeepsTheViewAlive) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* view = new CView(CRect(0, 0, 10, 10));
    frame.addView(view);
    EXPECT_TRUE(frame.removeView(view, false));
    // The second removal finds nothing to remove and has to say so instead of releasing the view
    // again.
    EXPECT_FALSE(frame.removeView(view, false));
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_EQ(frame.getView(0), nullptr);
    // With false passed to removeView the reference is left to the test, which gives it up here.
    view->forget();
}

TEST(Frame, IdleDrawsOnlyWhatIsDirty) {
    CFrame frame(CRect(0, 0, 60, 20), nullptr, nullptr);
    auto* left = new ProbeView(CRect(0, 0, 20, 20), kMouseEventHandled, kRedCColor);
    // A gap of 20 units keeps the two views apart, so redrawing one never overlaps the other and
    // the counts stay independent.
    auto* right = new ProbeView(CRect(40, 0, 60, 20), kMouseEventHandled, kBlueCColor);
    frame.addView(left);
    frame.addView(right);
    frame.idle();
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(right->draws, 1);
    frame.idle();
    EXPECT_EQ(left->draws, 1);
    right->setDirty();
    frame.idle();
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(right->draws, 2);
    // invalid is the second way to ask for a redraw and must lead to one at the next idle just as
    // setDirty does.
    left->invalid();
    frame.idle();
    EXPECT_EQ(left->draws, 2);
    EXPECT_EQ(fromArgb(frame.getPixel(10, 10)), kRedCColor);
    EXPECT_EQ(fromArgb(frame.getPixel(30, 10)), kBlackCColor);  // the frame's own colour
    EXPECT_EQ(fromArgb(frame.getPixel(50, 10)), kBlueCColor);
}

TEST(Frame, ControlValueSetFromAnotherPartIsDrawnAtTheNextIdle) {
    CFrame frame(CRect(0, 0, 20, 10), nullptr, nullptr);
    // Image 0 is red and image 1 blue, so the button's value of 1 shows up as a change of colour.
    CBitmap* strip = makeStrip(20, 10, 2, {kRedCColor, kBlueCColor});
    auto* button = new COnOffButton(CRect(0, 0, 20, 10), nullptr, 0, strip);
    strip->forget();
    frame.addView(button);
    frame.idle();
    EXPECT_FALSE(button->isDirty());
    button->setValue(1.0f);
    EXPECT_TRUE(button->isDirty());
    frame.idle();
    EXPECT_FALSE(button->isDirty());
    EXPECT_EQ(fromArgb(frame.getBackBuffer()->getPixel(10, 5)), kBlueCColor);
}

TEST(Frame, BackgroundBitmapAndColourFillTheFrame) {
    CFrame frame(CRect(0, 0, 40, 40), nullptr, nullptr);
    frame.setBackgroundColor(MakeCColor(201, 201, 255));
    // No idle comes between the change and this read, so getPixel has to return an up-to-date
    // image by itself.
    EXPECT_EQ(fromArgb(frame.getPixel(35, 35)), MakeCColor(201, 201, 255));
    CBitmap* background = makeSolid(20, 20, kGreenCColor);
    frame.setBackground(background);
    background->forget();
    EXPECT_EQ(fromArgb(frame.getPixel(5, 5)), kGreenCColor);
    // The 20 x 20 bitmap covers only the top left corner; beyond it the colour must still show.
    EXPECT_EQ(fromArgb(frame.getPixel(35, 35)), MakeCColor(201, 201, 255));
}

TEST(Frame, ViewsAndBitmapsAreReleasedWithTheFrame) {
    bool gone = false;
    struct Watched : CView {
        bool* gone;
        Watched(bool* g) : CView(CRect(0, 0, 5, 5)), gone(g) {}
        ~Watched() override { *gone = true; }
    };
    CBitmap* shared = makeSolid(4, 4, kRedCColor);
    {
        CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
        frame.addView(new Watched(&gone));
        frame.addView(new CKnob(CRect(0, 0, 5, 5), nullptr, 0, shared, shared));
        // One reference belongs to the test and two to the knob, which was given the same bitmap
        // twice.
        EXPECT_EQ(shared->getNbReference(), 3);
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(shared->getNbReference(), 1);
    shared->forget();
}

TEST(Frame, CopiesOfControlsKeepTheirSettingsButNoFrame) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    RecordingListener listener;
    auto* knob = new CKnob(CRect(1, 2, 30, 31), &listener, 12, nullptr, nullptr);
    knob->setValue(0.25f);
    frame.addView(knob);
    CView* copy = knob->newCopy();
    auto* copiedKnob = dynamic_cast<CKnob*>(copy);
    ASSERT_NE(copiedKnob, nullptr);
    EXPECT_EQ(copiedKnob->getTag(), 12);
    EXPECT_FLOAT_EQ(copiedKnob->getValue(), 0.25f);
    EXPECT_EQ(copiedKnob->getViewSize(), CRect(1, 2, 30, 31));
    EXPECT_EQ(copiedKnob->getFrame(), nullptr);
    // The copy was never added to a frame, so the test has to release it.
    copy->forget();
}

TEST(Frame, ValuesAndDirtyMarksMayComeFromAnotherThreadWhileTheFrameDraws) {
    CFrame frame(CRect(0, 0, 60, 20), nullptr, nullptr);
    CBitmap* strip = makeStrip(20, 20, 11, {kRedCColor, kBlueCColor});
    auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 11, 20, strip);
    auto* display = new CParamDisplay(CRect(20, 0, 60, 20));
    strip->forget();
    frame.addView(knob);
    frame.addView(display);
    std::atomic<bool> done{false};
    std::thread host([&] {
        // As a parameter change from the host's automation would.
        for (int i = 0; i < 2000; i++) {
            const float v = float(i % 11) / 10.0f;
            // Walking the views by index relies on nobody adding or removing one meanwhile, and
            // the unchecked cast on both views being controls.
            for (long index = 0; index < frame.getNbViews(); index++) {
                auto* control = dynamic_cast<CControl*>(frame.getView(index));
                control->setValue(v);
                control->setDirty();
            }
            if (i % 100 == 0) knob->invalid();
        }
        done = true;
    });
    while (!done) frame.idle();
    host.join();
    // Values set after the loop's last idle may still be undrawn; with the thread joined, one more
    // idle settles them.
    frame.idle();
    EXPECT_FALSE(knob->isDirty());
    // The last value, 1999 % 11 / 10 = 0.8, shows frame 8 (red, as every even one).
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    EXPECT_EQ(fromArgb(frame.getPixel(10, 10)), kRedCColor);
}

TEST(Frame, KnowsTheThreadThatMadeIt) {
    CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr);
    EXPECT_TRUE(frame.isFrameThread());
    // Starts as true so that the check fails if the thread never writes its result; join makes
    // that write visible here.
    bool elsewhere = true;
    std::thread other([&] { elsewhere = frame.isFrameThread(); });
    other.join();
    EXPECT_FALSE(elsewhere);
}
