/*
 * Tests the loaded plug-in bundle from the host's side, through the dispatcher, the fields of its
 * AEffect and the exported symbols. The Shell tests each get a fresh instance from the fixture and
 * first assert that it loaded, because every later call goes through that pointer. The ShellEntry
 * tests look at loading itself: a host whose version answer is refused, and the list of names the
 * module exports. Expected values are written out literally, so a change to an identifier, a
 * default or a limit has to be repeated here.
 */
#include "aurivelle_version.h"
#include "tests/plugin/bundle_fixture.h"

#include <cstring>
#include <vector>

using namespace vst;

class Shell : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the private folders
    // exist before the bundle loads and outlive the instance. Swapping the two lines would break
    // both.
    PrivateUserFolders folders;
    std::unique_ptr<host::PluginHost> plugin = loadBundle();
};

TEST_F(Shell, ReportsItsIdentity) {
    ASSERT_TRUE(plugin);
    AEffect* e = plugin->effect();
    EXPECT_EQ(e->magic, fourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(e->uniqueID, 0x6B7A7761);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 42);
    EXPECT_EQ(e->numPrograms, 128);
    // Masking with the required bits lets the effect carry further flags without failing; a
    // missing one still does.
    int32_t required = effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks;
    EXPECT_EQ(e->flags & required, required);
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), kVersionNumber);  // 1.6.0 is 1600
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->dispatch(effGetNumMidiInputChannels), 1);
    EXPECT_EQ(plugin->dispatch(effGetNumMidiOutputChannels), 0);
    EXPECT_EQ(plugin->dispatch(effGetTailSize), 0);
    EXPECT_EQ(plugin->dispatch(effGetCurrentMidiProgram), -1);
}

TEST_F(Shell, NamesItselfWithinTheLimits) {
    ASSERT_TRUE(plugin);
    char name[64];
    // Filling the buffer with x makes overwritten bytes visible: indexes 33 to 63 must still hold
    // it afterwards, which leaves room for 32 characters and a terminator.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(plugin->dispatch(effGetEffectName, 0, 0, name), 1);
    EXPECT_STREQ(name, "Aurivelle");
    for (size_t i = 33; i < sizeof name; ++i) EXPECT_EQ(name[i], 'x') << i;  // at most 33 bytes written
    char product[80] = {};
    EXPECT_EQ(plugin->dispatch(effGetProductString, 0, 0, product), 1);
    EXPECT_STREQ(product, "Aurivelle");
    char vendor[80] = {};
    EXPECT_EQ(plugin->dispatch(effGetVendorString, 0, 0, vendor), 1);
    EXPECT_STREQ(vendor, "Pellorant");  // hosts show "by <vendor>"
}

TEST_F(Shell, CanDoOnlyTheEventsItReceives) {
    ASSERT_TRUE(plugin);
    struct Case { const char* text; intptr answer; } cases[] = {
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"", -1}, {"sendVstEvents", -1}, {"bypass", -1},
    };
    for (auto c : cases) {
        // The dispatcher takes a mutable pointer, so each literal is copied into a string that
        // owns writable storage.
        std::string text = c.text;
        EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
}

TEST_F(Shell, OutputPinsFollowTheTable) {
    ASSERT_TRUE(plugin);
    // Indexes up to 1, even -1, are answered as stereo pins; 2 to 5 are still answered but without
    // the stereo flag, and 6 is refused.
    struct Case { int index; intptr answer; int32_t flags; } cases[] = {
        {-1, 1, kVstPinIsActive | kVstPinIsStereo}, {0, 1, kVstPinIsActive | kVstPinIsStereo},
        {1, 1, kVstPinIsActive | kVstPinIsStereo}, {2, 1, kVstPinIsActive}, {5, 1, kVstPinIsActive},
        {6, 0, 0},
    };
    for (auto c : cases) {
        // The pin starts zeroed for each case, so the flags expected for index 6 also show that a
        // refusal reports nothing.
        VstPinProperties pin{};
        EXPECT_EQ(plugin->dispatch(effGetOutputProperties, c.index, 0, &pin), c.answer) << c.index;
        EXPECT_EQ(pin.flags, c.flags) << c.index;
        if (c.answer) {
            EXPECT_STREQ(pin.label, "AUV") << c.index;
        }
    }
    VstPinProperties in{};
    EXPECT_EQ(plugin->dispatch(effGetInputProperties, 0, 0, &in), 0);
}

TEST_F(Shell, BaseDefaultsAnswerAsPlainPlugins) {
    ASSERT_TRUE(plugin);
    char label[32] = "junk";
    plugin->dispatch(effGetParamLabel, 3, 0, label);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(plugin->dispatch(effCanBeAutomated, 17), 1);
    char text[] = "0.5";
    EXPECT_EQ(plugin->dispatch(effString2Parameter, 0, 0, text), 0);
    EXPECT_EQ(plugin->dispatch(effSetBypass, 0, 1), 0);
    // The text buffer has only four bytes, so this call counts on being answered 0 without a
    // properties record being written.
    EXPECT_EQ(plugin->dispatch(effGetParameterProperties, 0, 0, text), 0);
}

TEST_F(Shell, FreshInstanceShowsTheParameterDefaults) {
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->parameterDisplay(0), "0.300");
    EXPECT_EQ(plugin->parameterDisplay(5), "0.815");
    EXPECT_EQ(plugin->parameterDisplay(9), "1.000");
    EXPECT_EQ(plugin->parameterName(5), "Brigthness");
    EXPECT_EQ(plugin->parameterName(17), "Viola");
    EXPECT_EQ(plugin->parameterName(41), "Spring");
    EXPECT_FLOAT_EQ(plugin->getParameter(29), 0.524f);
    // With 42 parameters the valid indexes are 0 to 41; the nearest index on either side reads as
    // 0.
    EXPECT_EQ(plugin->getParameter(42), 0.0f);
    EXPECT_EQ(plugin->getParameter(-1), 0.0f);
}

// Repeats both resume and suspend, then renders while suspended. Nothing is asserted about the
// samples: the test passes if every call returns.
TEST_F(Shell, SuspendAndResumeRepeatSafely) {
    ASSERT_TRUE(plugin);
    plugin->dispatch(effMainsChanged, 0, 0);
    plugin->dispatch(effMainsChanged, 0, 1);
    plugin->dispatch(effMainsChanged, 0, 1);
    plugin->dispatch(effMainsChanged, 0, 0);
    plugin->dispatch(effMainsChanged, 0, 0);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float* outs[2] = {left.data(), right.data()};
    plugin->processReplacing(outs, 64);
}

TEST(ShellEntry, HostWithoutVersionGetsNoPlugin) {
    PrivateUserFolders folders;
    host::HostSettings refusing;
    refusing.versionAnswer = 0;
    std::string error;
    auto plugin = host::PluginHost::load(bundleModulePath(), error, refusing);
    EXPECT_FALSE(plugin);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST(ShellEntry, ExportsOnlyTheEntryPoints) {
    // Of the columns nm prints for a defined dynamic symbol, address, type and name, awk keeps the
    // third. Comparing the whole sorted list makes any additional export fail, and the expected
    // text has capitals sorted before lower case.
    std::string command = "nm -D --defined-only '" + bundleModulePath() + "' | awk '{print $3}' | sort";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string names;
    char line[256];
    while (fgets(line, sizeof line, pipe)) names += line;
    pclose(pipe);
    EXPECT_EQ(names, "VSTPluginMain\nmain\n");
}
