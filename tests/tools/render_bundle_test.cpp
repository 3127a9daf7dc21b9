// The demo song through the real instrument; the bundle is always built
// before the tests, so one that does not load is a failure.
#include "tests/os/temp_folder.h"
#include "tests/tools/tool_support.h"
#include "tools/host/plugin_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TEST(RenderBundle, RendersTheDemoSongAudibly) {
    // The environment names the bundle under test; the build's own bundle otherwise.
    const char* bundle = std::getenv("AURIVELLE_BUNDLE");
    const std::string plugin = std::string(bundle ? bundle : AURIVELLE_BUILD_BUNDLE) + "/Aurivelle.so";
    const std::string source = AURIVELLE_SOURCE_DIR;
    TempFolder temp;
    // The instrument keeps per-user files; keep them out of the user's folders.
    setenv("XDG_DATA_HOME", temp.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp.file("config").c_str(), 1);
    {
        std::string error;
        ASSERT_TRUE(host::PluginHost::load(plugin, error)) << "the bundle does not load: " << error;
    }
    const std::string out = temp.file("demo.wav");
    test::Run run = test::runProgram(
        {AURIVELLE_RENDER_TOOL, "--plugin", plugin, source + "/assets/demo/demo.mid", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::Wav wav;
    ASSERT_TRUE(test::readWav(out, wav));
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_GT(wav.frames, 20 * 44100);
    float peak = 0.0f;
    for (float v : wav.samples) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.001f) << "the demo renders silent";
}
