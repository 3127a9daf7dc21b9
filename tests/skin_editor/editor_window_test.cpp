// The editor as a host opens it on Linux: into a child window of the host's
// window, through the plug-in's dispatcher, served by the host's idle calls.
#include "editor_fixture.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

class HostWindow {
public:
    HostWindow() {
        if (!std::getenv("DISPLAY")) return;
        // The test server may turn a connection away for a moment.
        for (int attempt = 0; attempt < 10 && !display; ++attempt) {
            if (attempt) usleep(10000);
            display = XOpenDisplay(nullptr);
        }
        if (!display) return;
        const int screen = DefaultScreen(display);
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, parent);
        XSync(display, False);
    }
    ~HostWindow() {
        if (!display) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const { return display != nullptr; }
    void* id() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }
    int childCount() {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        if (!XQueryTree(display, parent, &root, &up, &list, &count)) return -1;
        if (list) XFree(list);
        return static_cast<int>(count);
    }

private:
    Display* display = nullptr;
    Window parent = 0;
};

using EditorWindowTest = SkinEditorTest;

TEST_F(EditorWindowTest, TheHostOpensIdlesAndClosesTheEditorInItsWindow) {
    HostWindow host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    writeDefaultSkin("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
    vst::AEffect* effect = synth().getAeffect();
    for (int round = 0; round < 3; ++round) {
        // Some hosts open before they ask for the size.
        ASSERT_EQ(effect->dispatcher(effect, vst::effEditOpen, 0, 0, host.id(), 0.0f), 1);
        vst::ERect* rect = nullptr;
        ASSERT_EQ(effect->dispatcher(effect, vst::effEditGetRect, 0, 0, &rect, 0.0f), 1);
        EXPECT_EQ(rect->right, 400);
        EXPECT_EQ(rect->bottom, 300);
        ASSERT_NE(editor().getFrame(), nullptr);
        EXPECT_TRUE(editor().getFrame()->isWindowOpen());
        EXPECT_EQ(host.childCount(), 1);
        for (int i = 0; i < 5; ++i) {
            synth().setParameter(1, 0.2f * i);
            effect->dispatcher(effect, vst::effEditIdle, 0, 0, nullptr, 0.0f);
        }
        EXPECT_FALSE(viewWithTag<CKnob>(1)->isDirty());
        effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(editor().getFrame(), nullptr);
        EXPECT_EQ(host.childCount(), 0);
    }
}

} // namespace
