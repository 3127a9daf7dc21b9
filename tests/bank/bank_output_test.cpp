// Where the bank tool's output lands when it is not a plain file: devices
// and FIFOs are written in place and stay what they are, links are written
// through, and every write error, standard output's too, fails the run.
#include "bank_fixture.h"
#include "tests/os/planted_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

// One program with one parameter set, enough for a bank that can be built and dumped again.
constexpr const char* kSource = "[Warm]\nViola = 0.5\n";

// The tool with its standard output sent to `stdoutPath`.
RunResult runWithStdout(const std::vector<std::string>& args, const std::string& stdoutPath, const BankFolder& folder) {
    // The tool's path becomes argv[0], which runProgram also uses as the file to start, so it has
    // to come first. The given stdoutPath is opened without being created and is not captured: it
    // must exist, and the result's out stays empty.
    std::vector<std::string> all = {AURIVELLE_BANK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all, folder, stdoutPath);
}

// Gives each test its own folder holding source.txt and the bank built from it, plus a reference
// dump taken through ordinary captured output. The tests compare what reaches other kinds of
// output with that dump.
class BankOutput : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("source.txt", kSource);
        // A fatal failure here keeps the test body from running, so no test works on a missing
        // bank.
        ASSERT_EQ(runBankTool({"build", folder.file("source.txt"), folder.file("bank.fxb")}, folder).exitCode, 0);
        RunResult dumped = runBankTool({"dump", folder.file("bank.fxb")}, folder);
        ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
        text = dumped.out;
    }
    BankFolder folder;
    std::string text;  // the dump of bank.fxb
};

} // namespace

TEST_F(BankOutput, AFifoGetsTheWholeDumpAndStaysAFifo) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO for writing normally waits for a reader, so the reader must be ready before
    // the tool starts.
    planted::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ready());
    RunResult run = runBankTool({"dump", folder.file("bank.fxb"), fifo}, folder);
    const std::string streamed = reader.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(planted::typeOf(fifo), 'p') << "the FIFO was replaced";
    // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes instead of printing
    // both dumps.
    EXPECT_TRUE(streamed == text) << "the FIFO got " << streamed.size() << " bytes of " << text.size();
}

// The null device accepts every write and the full device refuses with "No space left on device",
// so the same two commands are run once for success and once for a write error.
TEST_F(BankOutput, ADeviceIsWrittenInPlaceAndAFullOneFailsTheRun) {
    const std::string null = folder.file("null"), full = folder.file("full");
    if (!planted::makeCharDevice(null, planted::kNullMinor) || !planted::makeCharDevice(full, planted::kFullMinor))
        GTEST_SKIP() << "only root can make device nodes";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string device;
        int exitCode;
    } cases[] = {
        {"bank to a null device", {"build", folder.file("source.txt"), null}, null, 0},
        {"dump to a null device", {"dump", folder.file("bank.fxb"), null}, null, 0},
        {"bank to a full device", {"build", folder.file("source.txt"), full}, full, 1},
        {"dump to a full device", {"dump", folder.file("bank.fxb"), full}, full, 1},
    };
    for (const Case& c : cases) {
        RunResult run = runBankTool(c.args, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        if (c.exitCode != 0) {
            // A failed run has to name the output and give the system's reason, not just a bad
            // exit code.
            EXPECT_NE(run.err.find(c.device), std::string::npos) << c.what << ": " << run.err;
            EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << c.what << ": " << run.err;
        }
        EXPECT_EQ(planted::typeOf(c.device), 'c') << c.what << ": the device was replaced";
    }
    // Standard output that cannot take the dump fails the run too.
    RunResult toFull = runWithStdout({"dump", folder.file("bank.fxb")}, full, folder);
    // Standard error still goes to a file in the folder, so the message stays readable although
    // standard output is the full device.
    EXPECT_EQ(toFull.exitCode, 1);
    EXPECT_NE(toFull.err.find("No space left on device"), std::string::npos) << toFull.err;
    std::vector<std::string> left = folder.entries();
    // Directory order is unspecified, hence the sort. runProgram removes its own capture files, so
    // anything beyond these four names was left behind by the tool.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bank.fxb", "full", "null", "source.txt"}));
}

TEST_F(BankOutput, ALinkIsWrittenThroughAndALinkToNothingIsRefused) {
    folder.write("old.txt", "notes the user keeps\n");
    ASSERT_EQ(symlink(folder.file("old.txt").c_str(), folder.file("link.txt").c_str()), 0);
    RunResult through = runBankTool({"dump", folder.file("bank.fxb"), folder.file("link.txt")}, folder);
    EXPECT_EQ(through.exitCode, 0) << through.err;
    // The link must still point to old.txt, and old.txt must now hold exactly the dump, with none
    // of its earlier text left.
    EXPECT_EQ(planted::linkTarget(folder.file("link.txt")), folder.file("old.txt")) << "the link was replaced";
    EXPECT_TRUE(folder.read("old.txt") == text);

    ASSERT_EQ(symlink(folder.file("gone.txt").c_str(), folder.file("dangling.txt").c_str()), 0);
    RunResult refused = runBankTool({"dump", folder.file("bank.fxb"), folder.file("dangling.txt")}, folder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(folder.file("dangling.txt")), std::string::npos) << refused.err;
    // Opening a dangling link with plain creation flags would create its target, so the absent
    // file shows that the refusal came without writing through the link.
    EXPECT_FALSE(folder.exists("gone.txt"));
}
