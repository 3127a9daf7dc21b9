// The instrument's sound, pinned: every shipped program's phrase and the demo
// song, rendered through the built VST2 module as a host drives it, must keep
// the band levels of its stored reference within a tenth of a decibel.
// With AURIVELLE_APPROVE_SOUND=1 (./run approve-sound) the same run rewrites
// the references that moved and prints what moved instead of failing.
#include "tests/plugin/bundle_fixture.h"
#include "tests/sound/fingerprint.h"

#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace {

using namespace sound;

constexpr size_t kMovesShown = 5;
constexpr size_t kTableRows = 25;
constexpr const char* kReferenceSuffix = ".txt";

// Unset, empty and 0 mean no. Another value, even the word false, turns approval on.
bool approving() {
    const char* flag = std::getenv("AURIVELLE_APPROVE_SOUND");
    return flag && *flag && std::string(flag) != "0";
}

std::string referenceFolder() { return std::string(AURIVELLE_SOURCE_DIR) + "/tests/sound/references/"; }
std::string referencePath(const Scenario& s) { return referenceFolder() + s.name + kReferenceSuffix; }

std::string heading(const Scenario& s) {
    return "Aurivelle sound fingerprint: " + s.title + " (program " + std::to_string(s.program) + ") at " +
           std::to_string(s.sampleRate) + " Hz";
}

// What an approval changed, for the table printed at the end.
struct Approval {
    // For a removed reference this is the file name with its suffix, since no scenario is left to
    // name it.
    std::string scenario;
    std::string what;  // "new", "moved", "removed", "re-laid out"
    size_t moved = 0, compared = 0;
    // Stays zero unless levels moved, so sorting by size puts the new, re-laid out and removed
    // entries behind the moved ones.
    Move largest{};
};

// The scenarios and the approvals of one run; the module's user folders
// point into a private folder for the whole run.
class SoundNet : public ::testing::Environment {
public:
    // The user folders are redirected before allScenarios loads the module. A failure is kept in
    // ready and setupError instead of being raised here, and the tests assert on it and show the
    // reason.
    void SetUp() override {
        userRoot = makeTestFolder("aurivelle-sound");
        useUserFoldersIn(userRoot);
        std::string error;
        ready = allScenarios(bundleModulePath(), std::string(AURIVELLE_SOURCE_DIR) + "/assets/demo/demo.mid",
                             scenarios, error);
        setupError = error;
    }
    // Runs after the last test, so the table covers the approvals of the whole run. Passing an
    // error code keeps a folder that cannot be removed from throwing.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(userRoot, ignored);
        if (approving()) printApprovals();
    }

    // A static inside a function exists from the first call, so registered can store into it
    // during static initialisation whatever the order of the other globals.
    static SoundNet*& instance() {
        static SoundNet* net = nullptr;
        return net;
    }

    std::vector<Scenario> scenarios;
    std::vector<Approval> approvals;
    bool ready = false;
    std::string setupError;

private:
    void printApprovals() {
        if (approvals.empty()) {
            std::printf("approve-sound: nothing moved; every reference stands.\n");
            return;
        }
        std::stable_sort(approvals.begin(), approvals.end(), [](const Approval& a, const Approval& b) {
            return std::fabs(a.largest.to - a.largest.from) > std::fabs(b.largest.to - b.largest.from);
        });
        printNames("written new", "new");
        printNames("rewritten, their layout changed", "re-laid out");
        printNames("removed, no scenario plays them", "removed");
        size_t rows = 0;
        for (const Approval& a : approvals) {
            if (a.what != "moved") continue;
            // rows keeps counting after the table is full, which gives the remainder for the last
            // line: 30 moved scenarios print 25 rows and then "and 5 more".
            if (rows++ == 0)
                std::printf("approve-sound: rewritten, largest moves first:\n  %-34s %9s  %-7s %-6s %6s  %s\n",
                            "scenario", "moved dB", "band", "chan", "at s", "levels moved");
            if (rows > kTableRows) continue;
            const std::string band = a.largest.band + "Hz";
            std::printf("  %-34s %+9.2f  %-7s %-6s %6.2f  %zu of %zu\n", a.scenario.c_str(),
                        a.largest.to - a.largest.from, band.c_str(), a.largest.channel ? "right" : "left",
                        a.largest.seconds, a.moved, a.compared);
        }
        if (rows > kTableRows) std::printf("  ... and %zu more\n", rows - kTableRows);
    }

    // Collects the names first, so a kind without entries prints nothing at all.
    void printNames(const char* heading, const char* what) {
        std::string names;
        for (const Approval& a : approvals)
            if (a.what == what) names += " " + a.scenario;
        if (!names.empty()) std::printf("approve-sound: %s:%s\n", heading, names.c_str());
    }

    std::string userRoot;
};

// Initialised before main, so the environment is in place when the tests start. GoogleTest takes
// ownership of the object and deletes it; nothing here may do so.
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(SoundNet::instance() = new SoundNet);

bool writeReference(const Scenario& s, const Fingerprint& print) {
    const std::string text = formatFingerprint(print, heading(s));
    return os::writeFileAtomically(referencePath(s), text.data(), text.size());
}

// Renders, fingerprints and holds one scenario against its reference.
void checkScenario(const Scenario& s) {
    SCOPED_TRACE(s.name);
    Stereo sound;
    std::string error;
    ASSERT_TRUE(renderVst(bundleModulePath(), s, sound, error)) << error;
    const Fingerprint now = fingerprint(sound, s.sampleRate);

    std::vector<uint8_t> bytes;
    Fingerprint reference;
    const bool found = os::readFile(referencePath(s), bytes);
    // A missing file is not parsed, so found and readable together tell a missing reference from
    // one that cannot be read as a fingerprint. In the second case error holds the parser's
    // reason.
    const bool readable = found && parseFingerprint(std::string(bytes.begin(), bytes.end()), reference, error);
    Comparison comparison;
    if (readable) comparison = compareFingerprints(reference, now);
    const bool same = readable && comparison.mismatch.empty() && comparison.moves.empty();
    // Leaves before the approval branch, so approving does not rewrite a reference that still
    // holds. Changes within the tolerance therefore do not creep into the stored levels run by
    // run.
    if (same) return;

    if (approving()) {
        // Written before it is recorded: when the write fails, the assertion ends this scenario
        // and no approval is listed for it.
        ASSERT_TRUE(writeReference(s, now)) << "cannot write " << referencePath(s);
        Approval a;
        a.scenario = s.name;
        // The tests run from the least to the most that is known: no file, then a file that does
        // not parse or whose layout or length differs, then levels that moved. In the first two
        // cases no levels were compared and both counts are 0.
        a.what = !found ? "new" : !readable || !comparison.mismatch.empty() ? "re-laid out" : "moved";
        a.moved = comparison.moves.size();
        a.compared = comparison.compared;
        // The moves are sorted by size, so the front one is the largest.
        if (!comparison.moves.empty()) a.largest = comparison.moves.front();
        SoundNet::instance()->approvals.push_back(a);
        return;
    }
    // The order matters for the message: error explains an unreadable file but says nothing about
    // a missing one, and the comparison has content only after a successful parse. Past these
    // three, moved levels are the one cause left.
    ASSERT_TRUE(found) << s.name << ": no reference " << referencePath(s) << "; ./run approve-sound writes it";
    ASSERT_TRUE(readable) << referencePath(s) << ": " << error;
    ASSERT_TRUE(comparison.mismatch.empty()) << s.name << " (\"" << s.title << "\"): " << comparison.mismatch;
    char tolerance[16];
    std::snprintf(tolerance, sizeof tolerance, "%.2g", kToleranceDb);
    std::string largest;
    for (size_t i = 0; i < comparison.moves.size() && i < kMovesShown; ++i)
        largest += "\n    " + describeMove(comparison.moves[i]);
    ADD_FAILURE() << s.name << " (\"" << s.title << "\", program " << s.program << ", " << s.sampleRate
                  << " Hz): " << comparison.moves.size() << " of " << comparison.compared
                  << " band levels moved by more than " << tolerance << " dB; the largest:" << largest
                  << "\n  (if the change is meant, ./run approve-sound rewrites the references)";
}

// A fatal assertion in checkScenario returns from that function alone, so the loop goes on and one
// run reports each scenario that fails.
void checkScenarios(bool demo, int32_t rate) {
    SoundNet& net = *SoundNet::instance();
    ASSERT_TRUE(net.ready) << net.setupError;
    size_t checked = 0;
    for (const Scenario& s : net.scenarios) {
        if (s.sampleRate != rate || s.demoSong != demo) continue;
        checkScenario(s);
        ++checked;
    }
    // Without this, a rate or kind that no scenario has would pass without checking anything.
    EXPECT_GT(checked, 0u);
}

} // namespace

// One test for each pairing of kind and rate, so a failure shows at once whether it concerns the
// phrases or the song, and at which rate.
TEST(SoundFingerprint, ProgramPhrasesAt44k) { checkScenarios(false, 44100); }
TEST(SoundFingerprint, ProgramPhrasesAt96k) { checkScenarios(false, 96000); }
TEST(SoundFingerprint, DemoSongAt44k) { checkScenarios(true, 44100); }
TEST(SoundFingerprint, DemoSongAt96k) { checkScenarios(true, 96000); }

// A reference whose program is gone would never be checked again.
TEST(SoundFingerprint, EveryReferenceBelongsToAScenario) {
    SoundNet& net = *SoundNet::instance();
    ASSERT_TRUE(net.ready) << net.setupError;
    std::set<std::string> expected;
    // Built with the suffix, so whole file names are compared: another kind of file in the folder
    // counts as a stray too. References written earlier in an approving run belong to a scenario
    // and are kept, whatever order the tests run in.
    for (const Scenario& s : net.scenarios) expected.insert(s.name + kReferenceSuffix);
    for (const std::string& entry : os::listEntries(referenceFolder())) {
        if (expected.count(entry)) continue;
        if (approving()) {
            std::remove((referenceFolder() + entry).c_str());
            net.approvals.push_back({entry, "removed"});
            continue;
        }
        ADD_FAILURE() << referenceFolder() << entry << " belongs to no scenario; ./run approve-sound removes it";
    }
}
