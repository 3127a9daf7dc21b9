// The frame in a real child window: the test plays the host, which owns the
// parent window, and the user, who moves the pointer through XTest.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "gui_test_support.h"
#include "tests/support/x11_host_window.h"

namespace {

constexpr int kHostLeft = 40;
// The longest drag ends 90 pixels above the child's top, at about 130 on the screen. With less
// room the pointer would stop at the screen's edge and the knob would fall short of its value.
constexpr int kHostTop = 220;  // room above for upward drags
// With a sleep of 5 ms after each round, a condition that never holds fails after roughly two
// seconds.
constexpr int kMaxIdleRounds = 400;

// Window tests of parallel test processes share the server's one pointer and
// the same spot on its screen: they take turns through a lock file.
class ScreenTurn {
public:
    // DISPLAY must be set before this runs, since a string cannot be built from a null pointer;
    // the fixture checks it first.
    ScreenTurn() {
        std::string name = std::getenv("DISPLAY");
        // Slashes and colons are replaced so that the display's name stays a single file name:
        // \":1\" becomes \"_1\".
        for (char& c : name)
            if (c == '/' || c == ':') c = '_';
        fd = open(("/tmp/aurivelle-gui-screen" + name + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        // Blocks until the process that holds the lock lets go. The lock belongs to the open
        // descriptor, so the system also frees it if a test process dies.
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~ScreenTurn() {
        if (fd >= 0) close(fd);  // releases the lock
    }
    // A copy would close the same descriptor a second time and end the turn early.
    ScreenTurn(const ScreenTurn&) = delete;
    ScreenTurn& operator=(const ScreenTurn&) = delete;

private:
    int fd = -1;
};

// The shared host window with what only these tests use.
class Host : public X11HostWindow {
public:
    Host(int width, int height) : X11HostWindow(width, height, kHostLeft, kHostTop) {}

    void destroyWindow() {
        // The server destroys child windows along with their parent, so a frame's window inside
        // this one goes too.
        XDestroyWindow(display, parent);
        // Waits until the server has carried out the request, so the window is really gone when
        // the caller goes on.
        XSync(display, False);
        parent = 0;
    }
    void key(KeySym sym) {
        // A key code stands for a physical key and no modifier is pressed here, so only symbols
        // reachable without Shift can be typed.
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    // A pointer event sent to the window itself, past the shared pointer.
    void send(Window window, int type, int x, int y, unsigned int button, unsigned int state) {
        XEvent event{};
        event.type = type;
        if (type == MotionNotify) {
            // The window's x and y are repeated as root coordinates, so code that reads the root
            // position gets no true screen position from these events.
            event.xmotion = XMotionEvent{MotionNotify, 0, True, display, window, DefaultRootWindow(display), None,
                                         CurrentTime, x, y, x, y, state, NotifyNormal, True};
        } else {
            event.xbutton = XButtonEvent{type, 0, True, display, window, DefaultRootWindow(display), None,
                                         CurrentTime, x, y, x, y, state, button, True};
        }
        // The server hands a sent event to the clients that selected this mask on the window, so
        // the mask has to match the event's type.
        const long mask = type == MotionNotify ? PointerMotionMask
                          : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
        // With propagation off, an event the window has not asked for is dropped and does not
        // climb to the host's window.
        XSendEvent(display, window, False, mask, &event);
        XSync(display, False);
    }
    CColor pixel(Window window, int x, int y) {
        const std::optional<Pixel> p = readPixel(window, x, y);
        // A pixel that cannot be read becomes transparent, which equals none of the opaque colours
        // the tests wait for, so polling simply goes on.
        return p ? MakeCColor(p->red, p->green, p->blue) : kTransparentCColor;
    }
};

// Idles the frame, as a host's timer would, until `done` holds.
bool idleUntil(CFrame& frame, const std::function<bool()>& done) {
    for (int i = 0; i < kMaxIdleRounds; i++) {
        // The frame idles before the condition is asked, so a condition that is always true runs
        // exactly one idle.
        frame.idle();
        if (done()) return true;
        usleep(5000);
    }
    return false;
}

// An 11-frame strip: frames 0-5 red, 6-10 blue.
CBitmap* redBlueStrip() {
    std::vector<CColor> colors;
    // Values up to 0.5 show red and those from 0.6 on show blue, so a colour in the window tells
    // which half the knob is in.
    for (int i = 0; i < 11; i++) colors.push_back(i < 6 ? kRedCColor : kBlueCColor);
    return makeStrip(40, 40, 11, colors);
}

// Shares its name with a struct in another test, which is harmless because both live in unnamed
// namespaces.
struct ProbeView : CView {
    std::vector<long> downs;
    explicit ProbeView(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(CPoint&, const long& buttons) override {
        downs.push_back(buttons);
        return kMouseEventHandled;
    }
};

// Every test plays the host with a window of 200 x 120, opened after its
// turn at the screen begins and closed before it ends.
struct X11Window : ::testing::Test {
    // Members are destroyed in reverse order, so the host window closes before the turn at the
    // screen is given up. Swapping these two would let another process start while this window is
    // still up.
    std::unique_ptr<ScreenTurn> turn;
    std::unique_ptr<Host> hostWindow;
    void SetUp() override {
        // Has to come before ScreenTurn is made, because its constructor reads DISPLAY without
        // checking it.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        turn = std::make_unique<ScreenTurn>();
        hostWindow = std::make_unique<Host>(200, 120);
        if (!hostWindow->ok()) GTEST_SKIP() << "cannot open the X display";
    }
};

} // namespace

TEST_F(X11Window, FrameShowsItsImageInAChildOfTheHostWindow) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    ASSERT_TRUE(frame.isWindowOpen());
    frame.setBackgroundColor(MakeCColor(201, 201, 255));
    const Window child = frame.getWindowId();
    const auto children = host.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child);
    // Painting reaches the screen some time after the request, so the pixel is polled and not read
    // once.
    EXPECT_TRUE(idleUntil(frame, [&] { return host.pixel(child, 150, 100) == MakeCColor(201, 201, 255); }));
}

TEST_F(X11Window, PointerDragTurnsAKnobAndTheWindowShowsIt) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    // In linear mode the value follows the vertical distance alone, 200 units for the full range,
    // which makes the expected numbers exact.
    frame.setKnobMode(kLinearMode);
    RecordingListener listener;
    CBitmap* strip = redBlueStrip();
    auto* knob = new CAnimKnob(CRect(20, 40, 60, 80), &listener, 11, 11, 40, strip);
    strip->forget();
    frame.addView(knob);
    const Window child = frame.getWindowId();
    // Seeing the first image proves that the window is up and drawn before the pointer is moved
    // into it.
    ASSERT_TRUE(idleUntil(frame, [&] { return host.pixel(child, 40, 60) == kRedCColor; }));

    host.moveTo(child, 40, 60);
    host.button(1, true);
    // From the seventh step on the pointer is above the child's top edge. X keeps sending moves to
    // the window where the button went down, so the drag goes on out there.
    for (int dy = 10; dy <= 150; dy += 10) host.moveTo(child, 40, 60 - dy);  // 150 px up: 0.75
    host.button(1, false);
    ASSERT_TRUE(idleUntil(frame, [&] { return host.pixel(child, 40, 60) == kBlueCColor; }));
    EXPECT_NEAR(knob->getValue(), 0.75f, 1e-5f);
    ASSERT_FALSE(listener.changes.empty());
    EXPECT_EQ(listener.changes.back().tag, 11);
    EXPECT_NEAR(listener.lastValue(), 0.75f, 1e-5f);
}

TEST_F(X11Window, RightButtonArrivesAsEightAndTheWheelTurnsAKnob) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    auto* probe = new ProbeView(CRect(0, 0, 100, 120));
    // The knob lies clear of the probe, so the right click and the wheel cannot reach the wrong
    // view.
    auto* knob = new CKnob(CRect(120, 20, 180, 80), nullptr, 0, nullptr, nullptr);
    knob->setValue(0.5f);
    frame.addView(probe);
    frame.addView(knob);
    const Window child = frame.getWindowId();
    idleUntil(frame, [] { return true; });

    host.moveTo(child, 50, 50);
    // X numbers the right button 3; the frame has to translate that into its own flag.
    host.button(3, true);
    host.button(3, false);
    ASSERT_TRUE(idleUntil(frame, [&] { return !probe->downs.empty(); }));
    EXPECT_EQ(probe->downs[0], long(kRButton));

    host.moveTo(child, 150, 50);
    // X reports a wheel notch upwards as a press and release of button 4. One notch adds 0.1,
    // taking 0.5 to 0.6, past the 0.55 waited for.
    host.button(4, true);
    host.button(4, false);
    ASSERT_TRUE(idleUntil(frame, [&] { return knob->getValue() > 0.55f; }));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6f);
}

TEST_F(X11Window, TypedKeysReachTheTextBeingEdited) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    RecordingListener listener;
    auto* edit = new CTextEdit(CRect(10, 10, 190, 34), &listener, -1, "");
    frame.addView(edit);
    const Window child = frame.getWindowId();
    idleUntil(frame, [] { return true; });

    host.moveTo(child, 50, 20);
    host.button(1, true);
    host.button(1, false);
    // Keys typed before the editor is open would have no text to go to, so the test waits for it
    // here.
    ASSERT_TRUE(idleUntil(frame, [&] { return edit->isEditing(); }));
    // The b is typed and then erased, so the result also shows that BackSpace edits the text;
    // Return finishes the entry.
    for (KeySym sym : {XK_a, XK_b, XK_BackSpace, XK_c, XK_Return}) host.key(sym);
    ASSERT_TRUE(idleUntil(frame, [&] { return !listener.changes.empty(); }));
    char text[256];
    edit->getText(text);
    EXPECT_STREQ(text, "ac");
}

TEST_F(X11Window, OptionMenuListRunsOnTheWindowsEvents) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    RecordingListener listener;
    auto* menu = new COptionMenu(CRect(10, 10, 110, 26), &listener, 2);
    for (const char* entry : {"one", "two", "three"}) menu->addEntry(entry);
    frame.addView(menu);
    const Window child = frame.getWindowId();
    idleUntil(frame, [] { return true; });

    // Where the list will put entry 2, found by opening it offscreen once.
    CRect third;
    {
        // The same size and the same menu as in the real frame, so the list is laid out in the
        // same place.
        CFrame probe(CRect(0, 0, 200, 120), nullptr, nullptr);
        probe.addView(new COptionMenu(*menu));
        // The driver is called once the list is open, which is the only time its entry rectangles
        // exist. Returning false ends the wait, so popup comes back without a choice.
        probe.setModalDriver([&third](CFrame& f) {
            f.getPopupEntryRect(2, third);
            return false;
        });
        static_cast<COptionMenu*>(probe.getView(0))->popup();
    }
    ASSERT_FALSE(third.isEmpty());
    // Everything is queued before the idle that opens the list; the list
    // then takes the rest from the window while it is open. The events go
    // straight to the window, so nothing else can take them and leave the
    // list waiting.
    host.send(child, ButtonPress, 40, 18, Button1, 0);
    // In X the state holds what was down just before the event, so a release still carries the
    // button's own mask and a press does not.
    host.send(child, ButtonRelease, 40, 18, Button1, Button1Mask);
    // The small offset puts the pointer inside the entry and off its border.
    host.send(child, MotionNotify, third.left + 5, third.top + 4, 0, 0);
    host.send(child, ButtonPress, third.left + 5, third.top + 4, Button1, 0);
    host.send(child, ButtonRelease, third.left + 5, third.top + 4, Button1, Button1Mask);
    ASSERT_TRUE(idleUntil(frame, [&] { return !listener.changes.empty(); }));
    // Entries count from 0, so 2 is \"three\".
    EXPECT_EQ(menu->getLastResult(), 2);
    EXPECT_FALSE(frame.isPopupOpen());
}

TEST_F(X11Window, OpeningAndClosingManyTimesLeavesNothingBehind) {
    Host& host = *hostWindow;
    // Counted after the host has opened its own connection, so any difference at the end comes
    // from the frames.
    const int descriptors = openDescriptors();
    for (int round = 0; round < 25; round++) {
        auto* frame = new CFrame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
        ASSERT_TRUE(frame->isWindowOpen());
        CBitmap* strip = redBlueStrip();
        frame->addView(new CAnimKnob(CRect(20, 40, 60, 80), nullptr, 0, 11, 40, strip));
        strip->forget();
        frame->idle();
        delete frame;
        // Checked in every round, so a child left behind is reported with the round that left it.
        EXPECT_TRUE(host.children().empty()) << round;
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(X11Window, HostWindowGoingFirstDoesNotTakeTheFrameDown) {
    Host& host = *hostWindow;
    auto* frame = new CFrame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    ASSERT_TRUE(frame->isWindowOpen());
    host.destroyWindow();
    // The frame learns of the loss only from the window's events, which it handles while idling.
    EXPECT_TRUE(idleUntil(*frame, [&] { return !frame->isWindowOpen(); }));
    // Asking for a redraw without a window must neither draw to the lost one nor fail.
    frame->setDirty();
    frame->idle();
    delete frame;
}

TEST_F(X11Window, AFrameTakingOverAnothersWindowShowsItselfInTheSameChild) {
    Host& host = *hostWindow;
    auto* before = new CFrame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    before->setBackgroundColor(kRedCColor);
    const Window child = before->getWindowId();
    ASSERT_TRUE(idleUntil(*before, [&] { return host.pixel(child, 20, 20) == kRedCColor; }));
    // The mark stays with the window itself, so it tells a kept window from a new one more surely
    // than the id does.
    host.mark(child);

    // Made without a window and in another size, so the takeover has to supply the window and also
    // resize it.
    CFrame after(CRect(0, 0, 150, 100), nullptr, nullptr);
    after.setBackgroundColor(kBlueCColor);
    auto* probe = new ProbeView(CRect(0, 0, 150, 100));
    after.addView(probe);
    ASSERT_TRUE(after.takeWindow(*before));
    EXPECT_FALSE(before->isWindowOpen());
    EXPECT_EQ(after.getSystemWindow(), host.windowId());
    // Deleted before the checks below, because the old frame must not take the window it gave away
    // down with it.
    delete before;

    const auto children = host.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child);
    EXPECT_EQ(after.getWindowId(), child);
    EXPECT_TRUE(host.isMarked(child)) << "the host's child was made anew";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display, child, &attributes));
    EXPECT_EQ(attributes.width, 150);
    EXPECT_EQ(attributes.height, 100);
    EXPECT_TRUE(idleUntil(after, [&] { return host.pixel(child, 20, 20) == kBlueCColor; }));
    // Input has to follow the window as well: the click must reach a view of the new frame.
    host.moveTo(child, 50, 50);
    host.button(1, true);
    host.button(1, false);
    EXPECT_TRUE(idleUntil(after, [&] { return !probe->downs.empty(); }));
}

TEST_F(X11Window, AWindowGoneWithTheHostsIsNotTakenOverAndNothingIsLeft) {
    Host& host = *hostWindow;
    const int descriptors = openDescriptors();
    auto* before = new CFrame(CRect(0, 0, 200, 120), host.windowId(), nullptr);
    ASSERT_TRUE(before->isWindowOpen());
    host.destroyWindow();  // no idle since: the frame has not heard of it
    auto* after = new CFrame(CRect(0, 0, 150, 100), nullptr, nullptr);
    // The old frame still believes its window is open, so the takeover has to find out for itself
    // that the window is gone.
    EXPECT_FALSE(after->takeWindow(*before));
    EXPECT_FALSE(after->isWindowOpen());
    // After the refusal the new frame must still work as one without a window.
    after->idle();
    delete before;
    delete after;
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(X11Window, AFrameWithAWindowTakesNoOther) {
    Host& host = *hostWindow;
    CFrame first(CRect(0, 0, 100, 120), host.windowId(), nullptr);
    CFrame second(CRect(0, 0, 100, 120), host.windowId(), nullptr);
    const Window kept = second.getWindowId();
    // Accepting would leave the window it already has without an owner; both frames must come out
    // unchanged, and a frame offered to itself is refused too.
    EXPECT_FALSE(second.takeWindow(first));
    EXPECT_FALSE(second.takeWindow(second));
    EXPECT_EQ(second.getWindowId(), kept);
    EXPECT_TRUE(first.isWindowOpen());
}

TEST_F(X11Window, UnusableParentWindowGivesAFrameWithoutWindow) {
    // Xlib's default handler ends the process on an error such as a bad window, so a parent that
    // cannot be used has to be caught while the frame is made.
    CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(uintptr_t(0x3fffff0)), nullptr);
    EXPECT_FALSE(frame.isWindowOpen());
    frame.idle();  // still draws offscreen
    EXPECT_EQ(fromArgb(frame.getPixel(1, 1)), kBlackCColor);
}

TEST_F(X11Window, AtScaleTwoTheWindowDoublesAndTheDoubledPlaceTurnsTheKnob) {
    Host& host = *hostWindow;
    CFrame frame(CRect(0, 0, 100, 60), host.windowId(), nullptr, 2);
    frame.setKnobMode(kLinearMode);
    frame.setBackgroundColor(MakeCColor(201, 201, 255));
    RecordingListener listener;
    CBitmap* strip = redBlueStrip();
    auto* knob = new CAnimKnob(CRect(10, 10, 50, 50), &listener, 11, 11, 40, strip);
    strip->forget();
    frame.addView(knob);
    const Window child = frame.getWindowId();
    // (90, 90) is the knob's bottom right corner at 2 and the background at 1.
    ASSERT_TRUE(idleUntil(frame, [&] { return host.pixel(child, 90, 90) == kRedCColor; }));
    // At scale 2 this is unit (75, 50), to the right of the knob, which ends at 50.
    EXPECT_EQ(host.pixel(child, 150, 100), MakeCColor(201, 201, 255));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(host.display, child, &attributes));
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 120);

    host.moveTo(child, 90, 90);
    host.button(1, true);
    for (int dy = 10; dy <= 150; dy += 10) host.moveTo(child, 90, 90 - dy);  // 150 px: 75 units up
    host.button(1, false);
    // Each step of 10 pixels is 5 units, or 0.025. The step before the last gives only 0.35, so
    // passing 0.37 means that the whole drag has arrived.
    ASSERT_TRUE(idleUntil(frame, [&] { return !listener.changes.empty() && listener.lastValue() > 0.37f; }));
    EXPECT_NEAR(knob->getValue(), 0.375f, 1e-5f);

    // The drag ended above the window, and the wheel turns what is under the pointer, so it has to
    // go back over the knob first.
    host.moveTo(child, 90, 90);
    host.button(4, true);
    host.button(4, false);
    ASSERT_TRUE(idleUntil(frame, [&] { return knob->getValue() > 0.4f; }));
    // One notch adds the same 0.1 as at scale 1: 0.375 becomes 0.475.
    EXPECT_NEAR(knob->getValue(), 0.475f, 1e-5f);
}
