#pragma once
// The instrument's editor in a real window, through the built bundle and the
// host library, as a Linux host runs it: a private copy of the module and the
// shipped bank with the test's own skin beside them, private user folders,
// and the host's window.
#include "platform/os/files.h"
#include "tools/host/plugin_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/editor_test_skin.h"
#include "tests/support/poll_until.h"
#include "tests/support/test_folder.h"
#include "window_host.h"

constexpr Pixel kBackground{kEditorBackground.red, kEditorBackground.green, kEditorBackground.blue};

inline const char* const kKnobSkin =
    "<GUI>\n"
    "<background filename=\"back.png\"/>\n"
    "<knob x=\"40\" y=\"60\" w=\"40\" h=\"40\" id=\"7\"/>\n"
    "<knob x=\"180\" y=\"60\" w=\"40\" h=\"40\" id=\"12\"/>\n"
    "<knob x=\"110\" y=\"120\" w=\"40\" h=\"40\" id=\"4\"/>\n"
    "</GUI>\n";

// A skin with only the skin menu, and a second skin, "dark", of another size
// and colour, which the menu lists first.
inline const char* const kSkinMenuSkin =
    "<GUI>\n<background filename=\"back.png\"/>\n"
    "<skinselector x=\"10\" y=\"10\" w=\"100\" h=\"16\"/>\n</GUI>\n";
constexpr CColor kDarkColour{12, 12, 16, 255};
constexpr Pixel kDark{kDarkColour.red, kDarkColour.green, kDarkColour.blue};
constexpr int kDarkWidth = 260, kDarkHeight = 180;
// Where the menu is clicked, and where its list shows "Dark".
constexpr int kSkinMenuX = 20, kSkinMenuY = 18;
constexpr int kDarkEntryX = 60, kDarkEntryY = 33;

inline std::string bundleFolder() {
    const char* bundle = std::getenv("AURIVELLE_BUNDLE");
    return bundle ? bundle : AURIVELLE_BUNDLE_DEFAULT;
}

// The rows of an open menu list, plain or highlighted: lighter than any skin here.
inline bool isListRow(Pixel p) { return p == Pixel{245, 245, 245} || p == Pixel{51, 119, 221}; }

// Polls `done` for ten seconds at most.
inline bool waitFor(const std::function<bool()>& done) { return pollUntil(done); }

// The host's user-interface thread idling the editor on its own: a menu's
// list runs inside one idle call until it is answered, while the test looks
// and clicks. Once told to stop, the call under way is the last.
class HostIdling {
public:
    explicit HostIdling(host::PluginHost& plugin)
        : thread([this, &plugin] {
              while (!stop) {
                  plugin.dispatch(vst::effEditIdle);
                  usleep(5000);
              }
          }) {}
    ~HostIdling() { finish(); }
    void stopAfterThisCall() { stop = true; }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override { setUpWithSkin(kKnobSkin); }
    void setUpWithSkin(const char* skin) {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        root = makeTestFolder("aurivelle-window");
        useUserFoldersIn(root);
        module = root + "/module/";
        ASSERT_TRUE(os::makeFolders(module + "skin"));
        ASSERT_EQ(std::system(("cp '" + bundleFolder() + "/Aurivelle.so' '" + bundleFolder() + "/default.fxb' '" +
                               module + "'")
                                  .c_str()),
                  0);
        ASSERT_TRUE(writeTestSkin(module + "skin/", skin));

        std::string error;
        plugin = host::PluginHost::load(module + "Aurivelle.so", error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->effect()->flags & vst::effFlagsHasEditor);
        plugin->start();
        windows = std::make_unique<WindowHost>(kEditorWidth, kEditorHeight);
        if (!windows->ok()) GTEST_SKIP() << "cannot open the X display";
    }
    void TearDown() override {
        if (plugin && opened) plugin->dispatch(vst::effEditClose);
        plugin.reset();
        windows.reset();
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    // The "dark" skin beside the test's own.
    void writeDarkSkin() {
        ASSERT_TRUE(os::makeFolders(module + "dark"));
        ASSERT_TRUE(writePlainImage(module + "dark/back.png", kDarkWidth, kDarkHeight, kDarkColour));
        const std::string dark = "<GUI>\n<background filename=\"back.png\"/>\n</GUI>\n";
        ASSERT_TRUE(os::writeFileAtomically(module + "dark/skin.xml", dark.data(), dark.size()));
    }

    Window openEditor() {
        opened = plugin->dispatch(vst::effEditOpen, 0, 0, windows->windowId()) == 1;
        EXPECT_TRUE(opened);
        const auto children = windows->children();
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? 0 : children[0];
    }
    void closeEditor() {
        plugin->dispatch(vst::effEditClose);
        opened = false;
    }
    bool idleUntil(const std::function<bool()>& done) {
        return pollUntil(done, [&] {
            plugin->dispatch(vst::effEditIdle);
            return true;
        });
    }
    // Picks "Dark" in the skin menu of the editor shown in `child`. The
    // host's idling goes on afterwards unless told otherwise; then the
    // choice waits for the host's next idle call.
    bool chooseDarkSkin(Window child, bool idleOn) {
        HostIdling userInterface(*plugin);
        windows->click(child, kSkinMenuX, kSkinMenuY, 1);
        const bool listed = waitFor([&] { return isListRow(windows->pixel(child, kDarkEntryX, kDarkEntryY)); });
        if (!idleOn) userInterface.stopAfterThisCall();
        if (listed) windows->click(child, kDarkEntryX, kDarkEntryY, 1);
        if (listed && idleOn) waitFor([&] { return windows->pixel(windowShown(), 5, 5) == kDark; });
        userInterface.finish();
        return listed;
    }
    // The host window's one child, or 0.
    Window windowShown() {
        std::vector<Window> now;
        return windows->queryChildren(now) && now.size() == 1 ? now[0] : 0;
    }

    std::string root;
    std::string module;
    std::unique_ptr<host::PluginHost> plugin;
    std::unique_ptr<WindowHost> windows;
    bool opened = false;
};
