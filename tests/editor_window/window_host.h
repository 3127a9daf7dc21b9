#pragma once
// The host's side of a real editor window: the shared host window, with the
// size of a window, a whole click and a pixel read as black when it cannot be.
#include <X11/Xatom.h>

#include <vector>

#include "tests/support/x11_host_window.h"

class WindowHost : public X11HostWindow {
public:
    using X11HostWindow::X11HostWindow;

    bool size(Window window, int& width, int& height) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }
    void click(Window window, int x, int y, unsigned int which) {
        moveTo(window, x, y);
        button(which, true);
        button(which, false);
    }
    Pixel pixel(Window window, int x, int y) { return readPixel(window, x, y).value_or(Pixel{0, 0, 0}); }

    // A mark of the host's own on a window, as hosts keep what they embed.
    void mark(Window window) {
        const long value = 1;
        XChangeProperty(display, window, markAtom(), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(display, False);
    }
    bool isMarked(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display, window, markAtom(), 0, 1, False, XA_CARDINAL, &type, &format,
                                             &count, &left, &data) == Success;
        if (data) XFree(data);
        return read && count == 1;
    }

private:
    Atom markAtom() { return XInternAtom(display, "AURIVELLE_TEST_HOST_MARK", False); }
};

// The X server as a bystander sees it: its top-level windows, from a
// connection of its own that makes none.
class ServerView {
public:
    ServerView() {
        display = XOpenDisplay(nullptr);
        if (display) TestDisplays::get().add(display);
    }
    ~ServerView() {
        if (!display) return;
        TestDisplays::get().remove(display);
        XCloseDisplay(display);
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    bool ok() const { return display != nullptr; }
    std::vector<Window> topLevels() {
        std::vector<Window> result;
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        if (XQueryTree(display, DefaultRootWindow(display), &root, &up, &list, &count)) result.assign(list, list + count);
        if (list) XFree(list);
        return result;
    }
    std::vector<Window> children(Window window) {
        std::vector<Window> result;
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &up, &list, &count)) result.assign(list, list + count);
        if (list) XFree(list);
        return result;
    }

private:
    Display* display = nullptr;
};
