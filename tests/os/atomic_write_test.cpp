// Replacing a file whole: never through a link planted at a temporary name,
// never over a link, FIFO or device the user put at the path, and never a
// partial file for a reader, whatever threads and processes write beside.
#include "platform/os/files.h"
#include "tests/os/planted_files.h"
#include "tests/os/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kLetter = "Dear reader, this letter is mine.\n";

std::string contentsOf(const std::string& path) {
    std::vector<uint8_t> bytes;
    os::readFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(AtomicWrite, ALinkPlantedAtATemporaryNameIsNeverFollowed) {
    TempFolder temp;
    const std::string path = temp.file("map.bin");
    const std::string letter = temp.file("letter.txt");
    ASSERT_TRUE(os::writeFileAtomically(letter, kLetter.data(), kLetter.size()));
    // The names a writer on this thread takes first, in the older scheme
    // (one per process) and in this one (per thread and attempt).
    const std::string prefix = path + ".tmp." + std::to_string(getpid());
    std::vector<std::string> planted = {prefix};
    for (int attempt = 0; attempt < 4; ++attempt)
        planted.push_back(prefix + "." + std::to_string(gettid()) + "." + std::to_string(attempt));
    for (const std::string& name : planted) ASSERT_EQ(symlink(letter.c_str(), name.c_str()), 0) << name;

    const std::string map(168, '\x07');
    EXPECT_TRUE(os::writeFileAtomically(path, map.data(), map.size()));
    EXPECT_EQ(contentsOf(letter), kLetter);
    EXPECT_EQ(planted::typeOf(path), 'f');
    EXPECT_EQ(contentsOf(path), map);
    for (const std::string& name : planted) {
        EXPECT_EQ(planted::typeOf(name), 'l') << name;
        EXPECT_EQ(planted::linkTarget(name), letter) << name;
    }
}

TEST(AtomicWrite, NeverReplacesALinkAFifoOrADeviceAtThePath) {
    TempFolder temp;
    const std::string letter = temp.file("letter.txt");
    ASSERT_TRUE(os::writeFileAtomically(letter, kLetter.data(), kLetter.size()));
    struct Case {
        const char* what;
        std::string path;
        char type;
    } cases[] = {
        {"a link to a document", temp.file("to-letter"), 'l'},
        {"a link to nothing", temp.file("to-nothing"), 'l'},
        {"a FIFO", temp.file("fifo"), 'p'},
        {"a device", temp.file("null"), 'c'},
    };
    ASSERT_EQ(symlink(letter.c_str(), cases[0].path.c_str()), 0);
    ASSERT_EQ(symlink(temp.file("gone").c_str(), cases[1].path.c_str()), 0);
    ASSERT_EQ(mkfifo(cases[2].path.c_str(), 0644), 0);
    const bool device = planted::makeCharDevice(cases[3].path, planted::kNullMinor);
    if (!device) std::printf("not root: no device node is made, the device case is left out\n");
    const std::string bytes = "replacement";
    for (const Case& c : cases) {
        if (c.type == 'c' && !device) continue;
        EXPECT_FALSE(os::writeFileAtomically(c.path, bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(planted::typeOf(c.path), c.type) << c.what;
    }
    EXPECT_EQ(planted::linkTarget(cases[0].path), letter);
    EXPECT_EQ(contentsOf(letter), kLetter);
    EXPECT_EQ(planted::typeOf(temp.file("gone")), '-');
    // Nothing is left beside them.
    EXPECT_EQ(os::listEntries(temp.path).size(), device ? 5u : 4u);
}

TEST(AtomicWrite, ThreadsAndProcessesWritingOneFileLeaveItWholeForEveryReader) {
    TempFolder temp;
    const std::string path = temp.file("shared.bin");
    constexpr size_t kSize = 4096;
    constexpr int kProcesses = 3, kThreads = 4, kWrites = 150;
    const std::string first(kSize, 'A');
    ASSERT_TRUE(os::writeFileAtomically(path, first.data(), first.size()));

    const std::vector<pid_t> writers = planted::startWorkers(kProcesses, kThreads, [&](int p, int t) {
        const std::string mine(kSize, char('a' + p * kThreads + t));
        for (int i = 0; i < kWrites; ++i) os::writeFileAtomically(path, mine.data(), mine.size());
    });
    ASSERT_EQ(writers.size(), size_t(kProcesses));
    // Every read, while the writers run, sees one writer's file whole.
    int partial = 0;
    const int reads = planted::watchWorkers(writers, [&] {
        std::vector<uint8_t> bytes;
        const bool read = os::readFile(path, bytes);
        if (!read || bytes.size() != kSize || std::string(bytes.begin(), bytes.end()) != std::string(kSize, char(bytes[0])))
            ++partial;
    });
    std::printf("%d reads while the writers ran, %d of them not whole\n", reads, partial);
    EXPECT_EQ(partial, 0) << "of " << reads << " reads saw a missing, empty or mixed file";
    const std::string last = contentsOf(path);
    ASSERT_EQ(last.size(), kSize);
    EXPECT_EQ(last, std::string(kSize, last[0]));
    EXPECT_EQ(os::listEntries(temp.path), std::vector<std::string>{"shared.bin"}) << "temporary files left behind";
}
