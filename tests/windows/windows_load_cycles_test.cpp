// A host that loads, starts, closes and unloads the DLL again and again (a
// plug-in scan, projects opened one after another) keeps its memory: each
// cycle gives back what it took. Private memory is measured from inside
// this process, over many cycles after a few to warm up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/windows/load_cycles/load_cycle.h"
#include "tests/windows/load_cycles/memory_probe.h"

namespace {

constexpr int kWarmUpCycles = 10;
// Far above what loading any DLL costs here, far below what a kept
// allocation of a few kilobytes a cycle would add.
constexpr size_t kAllowedGrowth = 512 * 1024;

std::string dllPath() {
    std::string path = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/Aurivelle.dll";
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace

TEST(WindowsLoadCycles, LoadingAndUnloadingTheDllManyTimesKeepsNoMemory) {
    struct Case {
        const char* what;
        bool withEditor;
        int cycles;  // fewer with the editor, whose cycles take longer
    } cases[] = {
        {"load, start, close, unload", false, 200},
        {"the same with the editor opened and drawn", true, 60},
    };
    CycleHostWindow host;
    ASSERT_NE(host.window, nullptr);
    for (const Case& c : cases) {
        const HWND parent = c.withEditor ? host.window : nullptr;
        for (int i = 0; i < kWarmUpCycles; i++) ASSERT_TRUE(runLoadCycle(dllPath(), parent)) << c.what;
        const size_t before = committedPrivatePages();
        for (int i = 0; i < c.cycles; i++) ASSERT_TRUE(runLoadCycle(dllPath(), parent)) << c.what;
        const size_t after = committedPrivatePages();
        const size_t growth = after > before ? after - before : 0;
        EXPECT_LT(growth, kAllowedGrowth) << c.what << ": " << growth / 1024 << " KB more over " << c.cycles
                                          << " cycles";
    }
}
