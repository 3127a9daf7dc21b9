#pragma once
// The host's side of a real editor window: a top-level X window handed to
// effEditOpen, and a pointer driven through XTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

struct Pixel {
    uint8_t red, green, blue;
    bool operator==(const Pixel& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

class WindowHost {
public:
    WindowHost(int width, int height, int left = 40, int top = 40) {
        // The test server may turn a connection away for a moment.
        for (int attempt = 0; attempt < 10 && !display; attempt++) {
            if (attempt) usleep(10000);
            display = XOpenDisplay(nullptr);
        }
        if (!display) return;
        const int screen = DefaultScreen(display);
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), left, top, unsigned(width),
                                     unsigned(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
        XSelectInput(display, parent, StructureNotifyMask);
        XMapWindow(display, parent);
        XEvent event;
        do XNextEvent(display, &event);
        while (event.type != MapNotify);
    }
    ~WindowHost() {
        if (!display) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool ok() const { return display != nullptr; }
    void* windowId() const { return reinterpret_cast<void*>(uintptr_t(parent)); }

    std::vector<Window> children() {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, parent, &root, &up, &list, &count)) {
            result.assign(list, list + count);
            if (list) XFree(list);
        }
        return result;
    }
    bool size(Window window, int& width, int& height) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }
    void moveTo(Window window, int x, int y) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned int button, bool down) {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void click(Window window, int x, int y, unsigned int which) {
        moveTo(window, x, y);
        button(which, true);
        button(which, false);
    }
    Pixel pixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {0, 0, 0};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }

    Display* display = nullptr;
    Window parent = 0;
};

inline int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) count++;
        closedir(dir);
    }
    return count;
}
