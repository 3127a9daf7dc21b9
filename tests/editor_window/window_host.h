#pragma once
// The host's side of a real editor window: the shared host window, with the
// size of a window, a whole click and a pixel read as black when it cannot be.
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
