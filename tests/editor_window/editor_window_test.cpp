// The instrument's editor in a real window, through the built bundle and
// the host library, as a Linux host runs it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor_window_fixture.h"
#include "tests/support/host_midi.h"

namespace {

constexpr int32_t kLowCutParameter = 4;  // "HP"
constexpr int kLowCutKnobX = 130, kLowCutKnobY = 140;

} // namespace

TEST_F(EditorWindow, OpensAsAChildOfTheHostWindowSizedByTheSkin) {
    const Window child = openEditor();  // before any effEditGetRect, as some hosts do
    ASSERT_NE(child, 0u);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, kEditorHeight);
    int width = 0, height = 0;
    ASSERT_TRUE(windows->size(child, width, height));
    EXPECT_EQ(width, kEditorWidth);
    EXPECT_EQ(height, kEditorHeight);
    EXPECT_TRUE(idleUntil([&] { return windows->pixel(child, 5, 5) == kBackground; }));
}

TEST_F(EditorWindow, PointerDragOnAKnobChangesItsParameterAndTheHostSeesAutomation) {
    plugin->setParameter(kDragParameter, 0.5f);
    const Window child = openEditor();
    ASSERT_TRUE(idleUntil([&] { return windows->pixel(child, 5, 5) == kBackground; }));
    plugin->automateCalls();  // only what the drag brings counts

    windows->moveTo(child, kDragKnobX, kDragKnobY);
    windows->button(1, true);
    for (int dy = 10; dy <= 60; dy += 10) windows->moveTo(child, kDragKnobX, kDragKnobY - dy);
    windows->button(1, false);

    std::vector<host::AutomateCall> calls;
    ASSERT_TRUE(idleUntil([&] {
        for (const auto& call : plugin->automateCalls()) calls.push_back(call);
        return !calls.empty() && plugin->getParameter(kDragParameter) > 0.75f;
    }));
    EXPECT_NEAR(plugin->getParameter(kDragParameter), 0.8f, 1e-4f);
    for (const auto& call : calls) EXPECT_EQ(call.index, kDragParameter);
    EXPECT_EQ(calls.back().value, plugin->getParameter(kDragParameter));
}

// The value the Low Cut knob shows, read from the window: its handle is a
// light line from its centre (a pixel left of the middle) toward the value,
// at 225 degrees for 0, turning clockwise through 270 degrees to 1. The
// pixels' brightness weighs the direction, so smoothing does not matter.
float shownValue(WindowHost& windows, Window child) {
    const int cx = kLowCutKnobX - 1, cy = kLowCutKnobY;
    const double pi = 3.14159265358979;
    double weighted = 0.0, total = 0.0;
    for (int y = cy - 18; y <= cy + 18; y++) {
        for (int x = cx - 18; x <= cx + 18; x++) {
            const double dx = x - cx, dy = cy - y;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r < 5.0 || r > 16.0) continue;
            const Pixel p = windows.pixel(child, x, y);
            const double weight = std::max(0, p.red + p.green + p.blue - 3 * 100);
            double angle = std::atan2(dy, dx);
            if (angle < -pi / 2) angle += 2 * pi;
            weighted += weight * angle;
            total += weight;
        }
    }
    if (total == 0.0) return -1.0f;
    return float((1.25 - weighted / total / pi) / 1.5);
}

TEST_F(EditorWindow, TheLowCutKnobStaysWhereItWasDragged) {
    plugin->setParameter(kLowCutParameter, 0.5f);
    const Window child = openEditor();
    ASSERT_TRUE(idleUntil([&] { return windows->pixel(child, 5, 5) == kBackground; }));
    ASSERT_TRUE(idleUntil([&] { return std::fabs(shownValue(*windows, child) - 0.5f) < 0.05f; }));

    windows->moveTo(child, kLowCutKnobX, kLowCutKnobY);
    windows->button(1, true);
    windows->moveTo(child, kLowCutKnobX, kLowCutKnobY - 65);
    windows->button(1, false);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(kLowCutParameter) > 0.75f; }));
    const float dragged = plugin->getParameter(kLowCutParameter);
    EXPECT_NEAR(dragged, 0.825f, 1e-4f);
    // Idle on: whatever the window shows settles; then the knob must show the value.
    for (int i = 0; i < 20; i++) {
        plugin->dispatch(vst::effEditIdle);
        usleep(5000);
    }
    // The handle's shadow pulls the reading by about 0.02; the running
    // average it must not show is about 0.66.
    EXPECT_NEAR(shownValue(*windows, child), dragged, 0.05f);
}

TEST_F(EditorWindow, RightClickOpensTheLearnMenuAndItsEntryArmsLearning) {
    plugin->setParameter(kLearnParameter, 0.25f);
    const Window child = openEditor();
    ASSERT_TRUE(idleUntil([&] { return windows->pixel(child, 5, 5) == kBackground; }));

    HostIdling userInterface(*plugin);
    // The list opens just below the pointer.
    auto listShown = [&] { return isListRow(windows->pixel(child, kLearnKnobX + 8, kLearnKnobY + 6)); };
    windows->click(child, kLearnKnobX, kLearnKnobY, 3);
    const bool shown = waitFor(listShown);
    if (shown) windows->click(child, kLearnKnobX + 20, kLearnKnobY + 11, 1);  // "MidiLearn"
    const bool closed = shown && waitFor([&] { return !listShown(); });
    userInterface.finish();
    ASSERT_TRUE(shown) << "no learn menu under the pointer";
    ASSERT_TRUE(closed);

    sendController(*plugin, 33, 127);
    EXPECT_FLOAT_EQ(plugin->getParameter(kLearnParameter), 1.0f);
    sendController(*plugin, 33, 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(kLearnParameter), 0.0f);
}

TEST_F(EditorWindow, ChoosingDarkInTheSkinMenuDrawsTheDarkSkinInTheSameWindowWithoutAClose) {
    ASSERT_TRUE(os::writeFileAtomically(module + "skin/skin.xml", kSkinMenuSkin, std::strlen(kSkinMenuSkin)));
    writeDarkSkin();

    const Window child = openEditor();
    ASSERT_TRUE(idleUntil([&] { return windows->pixel(child, 5, 5) == kBackground; }));
    ASSERT_TRUE(chooseDarkSkin(child, true)) << "no skin list under the menu";
    const Window shown = windowShown();
    ASSERT_EQ(windows->pixel(shown, 5, 5), kDark) << "the dark skin was not drawn in the host's window";
    EXPECT_TRUE(opened);  // the host never closed the editor
    int width = 0, height = 0;
    ASSERT_TRUE(windows->size(shown, width, height));
    EXPECT_EQ(width, kDarkWidth);
    EXPECT_EQ(height, kDarkHeight);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kDarkWidth);
}

TEST_F(EditorWindow, ClosingAndReopeningManyTimesLeavesNothingBehind) {
    int descriptors = 0;
    for (int round = 0; round < 20; round++) {
        vst::ERect* rect = nullptr;
        plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
        const Window child = openEditor();
        ASSERT_NE(child, 0u) << round;
        plugin->dispatch(vst::effEditIdle);
        closeEditor();
        EXPECT_TRUE(windows->children().empty()) << round;
        // The first round may load fonts and caches for good.
        if (round == 0) descriptors = openDescriptors();
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}
