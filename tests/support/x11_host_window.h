#pragma once
// The host's side of a window test: a mapped top-level X window to hand to
// the frame or the editor as its parent, and a pointer driven through XTest.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

struct Pixel {
    uint8_t red, green, blue;
    bool operator==(const Pixel& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// A window a test reads may vanish under it (an editor replacing its frame):
// the tests' own connections then get an answer of nothing instead of the
// default handler ending the process. Other connections' errors go on to
// the handler that was there before. Windows are made and closed on the
// test's main thread.
struct TestDisplays {
    std::vector<Display*> open;
    int (*before)(Display*, XErrorEvent*) = nullptr;

    static TestDisplays& get() {
        static TestDisplays displays;
        return displays;
    }
    static int handle(Display* display, XErrorEvent* event) {
        const TestDisplays& t = get();
        for (Display* d : t.open)
            if (d == display) return 0;
        return t.before ? t.before(display, event) : 0;
    }
    void add(Display* display) {
        if (open.empty()) before = XSetErrorHandler(handle);
        open.push_back(display);
    }
    void remove(Display* display) {
        std::erase(open, display);
        if (open.empty()) XSetErrorHandler(before);
    }
};

class X11HostWindow {
public:
    X11HostWindow(int width, int height, int left = 40, int top = 40) {
        if (!std::getenv("DISPLAY")) return;
        // The test server may turn a connection away for a moment.
        for (int attempt = 0; attempt < 10 && !display; attempt++) {
            if (attempt) usleep(10000);
            display = XOpenDisplay(nullptr);
        }
        if (!display) return;
        TestDisplays::get().add(display);
        const int screen = DefaultScreen(display);
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), left, top, unsigned(width),
                                     unsigned(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
        XSelectInput(display, parent, StructureNotifyMask);
        XMapWindow(display, parent);
        XEvent event;
        do XNextEvent(display, &event);
        while (event.type != MapNotify);
    }
    ~X11HostWindow() {
        if (!display) return;
        if (parent) XDestroyWindow(display, parent);
        XSync(display, False);
        TestDisplays::get().remove(display);
        XCloseDisplay(display);
    }
    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    bool ok() const { return display != nullptr; }
    void* windowId() const { return reinterpret_cast<void*>(uintptr_t(parent)); }

    // False when the server cannot list them.
    bool queryChildren(std::vector<Window>& result) {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        result.clear();
        if (!XQueryTree(display, parent, &root, &up, &list, &count)) return false;
        result.assign(list, list + count);
        if (list) XFree(list);
        return true;
    }
    std::vector<Window> children() {
        std::vector<Window> result;
        queryChildren(result);
        return result;
    }

    // The pointer to (x, y) of the given window.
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
    // What the screen shows at (x, y) of the window; nothing when it cannot be read.
    std::optional<Pixel> readPixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return Pixel{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }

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
    Atom markAtom() { return XInternAtom(display, "AURIVELLE_TEST_HOST_MARK", False); }

    Display* display = nullptr;
    Window parent = 0;
};

// Window code must give back every descriptor it opens.
inline int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) count++;
        closedir(dir);
    }
    return count;
}
