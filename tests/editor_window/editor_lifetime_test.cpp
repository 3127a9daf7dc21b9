// No editor window or X connection outlives the editor, whatever the host
// does with its own window; a skin changed while the editor is open keeps the
// child window the host saw at opening.
#include <functional>
#include <memory>
#include <vector>

#include "editor_window_fixture.h"

namespace {

constexpr int kMaxStrangers = 16;
constexpr int kIdleCalls = 5;

class EditorLifetime : public EditorWindow {
protected:
    void SetUp() override {
        setUpWithSkin(kSkinMenuSkin);
        if (IsSkipped() || HasFatalFailure()) return;
        writeDarkSkin();
        server = std::make_unique<ServerView>();
        if (!server->ok()) GTEST_SKIP() << "cannot open the X display";
    }
    void TearDown() override {
        server.reset();
        EditorWindow::TearDown();
    }

    void newHostWindow() { windows = std::make_unique<WindowHost>(kEditorWidth, kEditorHeight); }
    void destroyHostWindow() {
        XDestroyWindow(windows->display, windows->parent);
        XSync(windows->display, False);
        windows->parent = 0;
    }
    void idleSome() {
        for (int i = 0; i < kIdleCalls; i++) {
            plugin->dispatch(vst::effEditIdle);
            usleep(5000);
        }
    }
    Window openAndShow() {
        const Window child = openEditor();
        idleUntil([&] {
            const Pixel shown = windows->pixel(child, 5, 5);
            return shown == kBackground || shown == kDark;
        });
        return child;
    }

    std::unique_ptr<ServerView> server;
};

} // namespace

TEST_F(EditorLifetime, NoWindowOrConnectionOutlivesTheEditorWhateverTheHostDoes) {
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"closed by the host",
         [&] {
             openAndShow();
             closeEditor();
         }},
        {"the host destroys its window, idles, then closes",
         [&] {
             openAndShow();
             destroyHostWindow();
             idleSome();
             plugin->setParameter(kDragParameter, 0.3f);
             idleSome();
             closeEditor();
         }},
        {"the host destroys its window right before the close",
         [&] {
             openAndShow();
             destroyHostWindow();
             closeEditor();
         }},
        {"the host opens twice in the same window",
         [&] {
             openAndShow();
             plugin->dispatch(vst::effEditOpen, 0, 0, windows->windowId());
             idleSome();
             closeEditor();
         }},
        {"a skin is chosen while open, then the host closes",
         [&] {
             const Window child = openAndShow();
             EXPECT_TRUE(chooseDarkSkin(child, true));
             EXPECT_EQ(windows->pixel(windowShown(), 5, 5), kDark);
             closeEditor();
         }},
    };
    // The first opening may load fonts and caches for good.
    openAndShow();
    closeEditor();
    windows.reset();
    const std::vector<Window> before = server->topLevels();
    const int descriptors = openDescriptors();
    for (const Case& c : cases) {
        newHostWindow();
        const Window host = windows->parent;
        c.run();
        if (windows->parent) {
            EXPECT_TRUE(server->children(host).empty()) << c.what;
        }
        windows.reset();
        EXPECT_EQ(server->topLevels(), before) << c.what;
        EXPECT_EQ(openDescriptors(), descriptors) << c.what;
    }

    // The host ends the plug-in with its editor open.
    newHostWindow();
    openAndShow();
    plugin.reset();
    opened = false;
    windows.reset();
    EXPECT_EQ(server->topLevels(), before);
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(EditorLifetime, ASkinChosenWhileOpenShowsInTheChildWindowTheHostHoldsOnTo) {
    const Window child = openAndShow();
    ASSERT_NE(child, 0u);
    windows->mark(child);
    ASSERT_TRUE(chooseDarkSkin(child, true)) << "no skin list under the menu";
    EXPECT_EQ(windowShown(), child);
    EXPECT_TRUE(windows->isMarked(child)) << "the child window was made anew";
    EXPECT_EQ(windows->pixel(child, 5, 5), kDark);
    int width = 0, height = 0;
    ASSERT_TRUE(windows->size(child, width, height));
    EXPECT_EQ(width, kDarkWidth);
    EXPECT_EQ(height, kDarkHeight);
}

// The host's connection goes with its window before the editor takes up a
// skin chosen just before; the server then hands the parent's id to the next
// client's first window. The editor must not show itself in that window.
TEST_F(EditorLifetime, AChosenSkinTakenUpAfterTheHostLeftMakesNoWindowInAStrangersWindow) {
    const Window child = openAndShow();
    ASSERT_TRUE(chooseDarkSkin(child, false)) << "no skin list under the menu";
    const Window parent = windows->parent;
    const std::vector<Window> before = server->topLevels();
    windows.reset();

    // Each new client takes the lowest free slot: clients hold those below
    // the host's until one is given the host's, with its ids.
    std::vector<std::unique_ptr<WindowHost>> clients;
    for (int i = 0; i < kMaxStrangers && (clients.empty() || clients.back()->parent != parent); i++) {
        clients.push_back(std::make_unique<WindowHost>(400, 300));
        ASSERT_TRUE(clients.back()->ok());
    }
    WindowHost& stranger = *clients.back();
    if (stranger.parent != parent) GTEST_SKIP() << "the server gave the parent's id to no new window";
    idleSome();
    plugin->setParameter(kDragParameter, 0.6f);
    idleSome();
    EXPECT_TRUE(stranger.children().empty()) << "the editor opened a window in another client's window";
    closeEditor();
    EXPECT_TRUE(stranger.children().empty());
    const std::vector<Window> after = server->topLevels();
    EXPECT_EQ(after.size(), before.size() - 1 + clients.size());  // the host's window went, the clients' came
}
