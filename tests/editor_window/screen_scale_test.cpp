// The editor on a screen whose desktop asks for double size (Xft.dpi 192),
// on an X server of the test's own, so no other test sees that screen.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor_window_fixture.h"

namespace {

// A private virtual screen with the desktop's resources set, as xrdb sets them;
// it keeps them when its last client leaves (-noreset).
class PrivateScreen {
public:
    explicit PrivateScreen(const char* resources) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        server = fork();
        if (server == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char number[32] = {};
        ssize_t got = 0, n = 0;
        while (got < ssize_t(sizeof number) - 1 && (n = read(pipeFds[0], number + got, 1)) == 1 && number[got] != '\n')
            got++;
        close(pipeFds[0]);
        if (got == 0) return;
        number[got] = '\0';
        char displayName[48];
        std::snprintf(displayName, sizeof displayName, ":%s", number);
        name = displayName;
        Display* display = XOpenDisplay(name.c_str());
        if (!display) return;
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
        XSync(display, False);
        XCloseDisplay(display);
        ready = true;
    }
    ~PrivateScreen() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    PrivateScreen(const PrivateScreen&) = delete;
    PrivateScreen& operator=(const PrivateScreen&) = delete;

    bool ready = false;
    std::string name;

private:
    pid_t server = -1;
};

class DoubleDpiScreen : public EditorWindow {
protected:
    void SetUp() override {
        const char* before = std::getenv("DISPLAY");
        if (!before) GTEST_SKIP() << "no X display";
        previousDisplay = before;
        screen = std::make_unique<PrivateScreen>("Xft.dpi:\t192\n");
        if (!screen->ready) GTEST_SKIP() << "cannot start a private X server";
        setenv("DISPLAY", screen->name.c_str(), 1);
        setUpWithSkin(kKnobSkin);
    }
    void TearDown() override {
        EditorWindow::TearDown();
        screen.reset();
        if (!previousDisplay.empty()) setenv("DISPLAY", previousDisplay.c_str(), 1);
    }

    std::string previousDisplay;
    std::unique_ptr<PrivateScreen> screen;
};

} // namespace

TEST_F(DoubleDpiScreen, TheEditorOpensAtDoubleSizeAndADragAtTheDoubledPlaceMovesTheKnob) {
    vst::ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 2 * kEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, 2 * kEditorHeight);
    const Window child = openEditor();
    ASSERT_NE(child, 0u);
    int width = 0, height = 0;
    ASSERT_TRUE(windows->size(child, width, height));
    EXPECT_EQ(width, 2 * kEditorWidth);
    EXPECT_EQ(height, 2 * kEditorHeight);

    plugin->setParameter(kDragParameter, 0.5f);
    ASSERT_TRUE(idleUntil([&] { return windows->pixel(child, 10, 10) == kBackground; }));
    plugin->automateCalls();
    const int x = 2 * kDragKnobX, y = 2 * kDragKnobY;
    windows->moveTo(child, x, y);
    windows->button(1, true);
    for (int dy = 10; dy <= 120; dy += 10) windows->moveTo(child, x, y - dy);  // 60 units up
    windows->button(1, false);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(kDragParameter) > 0.75f; }));
    EXPECT_NEAR(plugin->getParameter(kDragParameter), 0.8f, 1e-4f);
}
