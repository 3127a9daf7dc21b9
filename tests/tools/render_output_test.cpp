// Where the render tool's WAV lands when the output is not a plain file:
// devices and FIFOs are written in place as streams and stay what they are,
// links are written through, and every write error fails the run.
#include "tests/os/planted_files.h"
#include "tests/os/temp_folder.h"
#include "tests/tools/tool_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 24000 ticks per quarter at 120 bpm: one tick is one sample at 48 kHz.
constexpr uint16_t kSampleDivision = 24000;
const std::string kOldTake = "an earlier take the user keeps";

class RenderOutput : public ::testing::Test {
protected:
    void SetUp() override {
        test::Track track;
        track.event(0, {0x90, 60, 100}).event(12000, {0x80, 60, 0}).end(12000);
        ASSERT_TRUE(test::writeBytes(temp.file("song.mid"), test::midiFile(0, kSampleDivision, {track})));
    }
    std::vector<std::string> command(const std::string& output) const {
        return {AURIVELLE_RENDER_TOOL, "--plugin", FAKE_PLUGIN_PATH, "--rate", "48000", "--tail", "0.25",
                temp.file("song.mid"), output};
    }
    test::Run render(const std::string& output) const {
        return test::runProgram(command(output), {"FAKE_PLUGIN_LOG=" + temp.file("plugin.log")});
    }
    // The exit status of a render run with its standard output sent to
    // `stdoutPath` and, in the child, `setUp` done first.
    int renderWith(const std::string& output, const std::string& stdoutPath,
                   const std::function<void()>& setUp = [] {}) const {
        return planted::inChild([&] {
            setUp();
            const int out = open(stdoutPath.c_str(), O_WRONLY);
            const int quiet = open("/dev/null", O_WRONLY);
            if (out < 0 || quiet < 0) return 126;
            dup2(out, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            std::vector<std::string> args = command(output);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            setenv("FAKE_PLUGIN_LOG", temp.file("plugin.log").c_str(), 1);
            execv(argv[0], argv.data());
            return 127;
        });
    }
    // The file a plain render writes, to compare the streamed ones with.
    std::string plainRender() {
        const test::Run run = render(temp.file("plain.wav"));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return test::readText(temp.file("plain.wav"));
    }
    // The same audio as the plain render. The bytes may differ: a float
    // WAV's peak chunk holds the time it was written.
    ::testing::AssertionResult holdsThePlainRender(const std::string& bytes) {
        const std::string copy = temp.file("copy.wav");
        if (!test::writeBytes(copy, std::vector<uint8_t>(bytes.begin(), bytes.end())))
            return ::testing::AssertionFailure() << "cannot keep a copy";
        test::Wav got, plain;
        const bool read = test::readWav(copy, got);
        unlink(copy.c_str());
        if (!read) return ::testing::AssertionFailure() << bytes.size() << " bytes that are no WAV file";
        if (!test::readWav(temp.file("plain.wav"), plain)) return ::testing::AssertionFailure() << "no plain render";
        if (bytes.size() != test::readText(temp.file("plain.wav")).size())
            return ::testing::AssertionFailure() << bytes.size() << " bytes, not as many as the plain render";
        if (got.rate != plain.rate || got.channels != plain.channels || got.frames != plain.frames ||
            got.samples != plain.samples)
            return ::testing::AssertionFailure() << "other audio than the plain render";
        return ::testing::AssertionSuccess();
    }

    TempFolder temp;
};

} // namespace

TEST_F(RenderOutput, ADeviceIsWrittenInPlaceAndAFullOneFailsTheRun) {
    const std::string null = temp.file("null"), full = temp.file("full");
    if (!planted::makeCharDevice(null, planted::kNullMinor) || !planted::makeCharDevice(full, planted::kFullMinor))
        GTEST_SKIP() << "only root can make device nodes";
    const test::Run discarded = render(null);
    EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
    EXPECT_EQ(planted::typeOf(null), 'c') << "the device was replaced";

    const test::Run refused = render(full);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(full), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("No space left on device"), std::string::npos) << refused.err;
    EXPECT_EQ(planted::typeOf(full), 'c') << "the device was replaced";
    // A summary that cannot be printed fails the run too.
    EXPECT_EQ(renderWith(null, full), 1);
    EXPECT_EQ(test::folderEntries(temp.path), (std::vector<std::string>{"full", "null", "plugin.log", "song.mid"}));
}

TEST_F(RenderOutput, AFifoGetsTheWholeFileAndStaysAFifo) {
    const std::string wav = plainRender();
    ASSERT_GT(wav.size(), 65536u) << "the file must not fit a pipe's buffer";
    const std::string fifo = temp.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    planted::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ready());
    const test::Run run = render(fifo);
    const std::string streamed = reader.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(planted::typeOf(fifo), 'p') << "the FIFO was replaced";
    EXPECT_TRUE(holdsThePlainRender(streamed)) << "the FIFO did not get the file a plain render writes";
}

TEST_F(RenderOutput, ALinkIsWrittenThroughAndALinkToNothingIsRefused) {
    plainRender();
    ASSERT_TRUE(test::writeBytes(temp.file("take.wav"), std::vector<uint8_t>(kOldTake.begin(), kOldTake.end())));
    ASSERT_EQ(symlink(temp.file("take.wav").c_str(), temp.file("link.wav").c_str()), 0);
    const test::Run through = render(temp.file("link.wav"));
    EXPECT_EQ(through.exitCode, 0) << through.err;
    EXPECT_EQ(planted::linkTarget(temp.file("link.wav")), temp.file("take.wav")) << "the link was replaced";
    EXPECT_TRUE(holdsThePlainRender(test::readText(temp.file("take.wav")))) << "the link's file does not hold the render";

    ASSERT_EQ(symlink(temp.file("gone.wav").c_str(), temp.file("dangling.wav").c_str()), 0);
    const test::Run refused = render(temp.file("dangling.wav"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(temp.file("dangling.wav")), std::string::npos) << refused.err;
    EXPECT_EQ(planted::linkTarget(temp.file("dangling.wav")), temp.file("gone.wav"));
    EXPECT_EQ(planted::typeOf(temp.file("gone.wav")), '-');
}

TEST_F(RenderOutput, AFileThatCannotGrowFailsTheRunAndKeepsTheEarlierTake) {
    const std::string take = temp.file("take.wav");
    ASSERT_TRUE(test::writeBytes(take, std::vector<uint8_t>(kOldTake.begin(), kOldTake.end())));
    // A disk that is full after 16 KiB, as the file-size limit makes it.
    const int status = renderWith(take, "/dev/null", [] {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 16384;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(test::readText(take), kOldTake);
    EXPECT_EQ(test::folderEntries(temp.path), (std::vector<std::string>{"plugin.log", "song.mid", "take.wav"}));
}
