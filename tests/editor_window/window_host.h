#pragma once
// The host's side of a real editor window: the shared host window, with the
// size of a window, a whole click and a pixel read as black when it cannot be.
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
