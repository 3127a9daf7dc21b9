// Replacing and reading files through the Win32 calls: a name already taken
// beside the file is never written through, threads writing one file leave
// it whole for every reader, and reads stop at their limit. Built into the
// Windows tests; the POSIX side has its own in this folder.
#ifdef _WIN32
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string freshFolder(const char* name) {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string folder = std::string(base) + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& entry : os::listEntries(folder)) DeleteFileA((folder + "\\" + entry).c_str());
    return folder;
}

std::string contentsOf(const std::string& path) {
    std::vector<uint8_t> bytes;
    os::readFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(WindowsAtomicWrite, ANameAlreadyTakenBesideTheFileIsLeftAsItIs) {
    const std::string folder = freshFolder("aurivelle-atomic");
    const std::string path = folder + "\\map.bin";
    const std::string letter = "Dear reader, this letter is mine.\n";
    // The names this thread's writer takes first, in the older scheme and this one.
    const std::string prefix = path + ".tmp." + std::to_string(GetCurrentProcessId());
    const std::vector<std::string> taken = {prefix, prefix + "." + std::to_string(GetCurrentThreadId()) + ".0"};
    for (const std::string& name : taken) ASSERT_TRUE(os::writeFileAtomically(name, letter.data(), letter.size()));

    const std::string map(168, '\x07');
    EXPECT_TRUE(os::writeFileAtomically(path, map.data(), map.size()));
    EXPECT_EQ(contentsOf(path), map);
    for (const std::string& name : taken) EXPECT_EQ(contentsOf(name), letter) << name;
}

TEST(WindowsAtomicWrite, ThreadsWritingOneFileLeaveItWholeForEveryReader) {
    const std::string folder = freshFolder("aurivelle-threads");
    const std::string path = folder + "\\shared.bin";
    constexpr size_t kSize = 4096;
    constexpr int kThreads = 4, kWrites = 100;
    const std::string first(kSize, 'A');
    ASSERT_TRUE(os::writeFileAtomically(path, first.data(), first.size()));
    std::atomic<int> failedWrites{0}, running{kThreads};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            const std::string mine(kSize, char('a' + t));
            for (int i = 0; i < kWrites; ++i)
                if (!os::writeFileAtomically(path, mine.data(), mine.size())) ++failedWrites;
            --running;
        });
    int reads = 0, partial = 0;
    while (running.load() > 0) {
        std::vector<uint8_t> bytes;
        if (!os::readFile(path, bytes)) continue;  // the file is being replaced
        ++reads;
        if (bytes.size() != kSize || std::string(bytes.begin(), bytes.end()) != std::string(kSize, char(bytes[0])))
            ++partial;
    }
    for (std::thread& writer : writers) writer.join();
    std::printf("%d reads while the writers ran, %d of them not whole; %d of %d writes failed\n", reads, partial,
                failedWrites.load(), kThreads * kWrites);
    EXPECT_EQ(partial, 0) << "of " << reads << " reads saw an empty or mixed file";
    EXPECT_EQ(failedWrites.load(), 0) << "of " << kThreads * kWrites << " writes failed";
    const std::string last = contentsOf(path);
    ASSERT_EQ(last.size(), kSize);
    EXPECT_EQ(last, std::string(kSize, last[0]));
    EXPECT_EQ(os::listEntries(folder), std::vector<std::string>{"shared.bin"}) << "temporary files left behind";
}

TEST(WindowsReadRegularFile, ReadsUpToTheLimitAndTellsWhatIsThere) {
    const std::string folder = freshFolder("aurivelle-read");
    const std::string path = folder + "\\long.bin";
    const std::string text(100000, 'x');
    ASSERT_TRUE(os::writeFileAtomically(path, text.data(), text.size()));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(os::readRegularFile(path, 168, bytes), os::FileRead::ok);
    EXPECT_EQ(bytes.size(), 168u);
    ASSERT_EQ(os::readRegularFile(path, 1 << 20, bytes), os::FileRead::ok);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(os::readRegularFile(folder + "\\missing.bin", 168, bytes), os::FileRead::missing);
    EXPECT_EQ(os::readRegularFile(folder, 168, bytes), os::FileRead::notRegular);
    EXPECT_FALSE(os::writeFileAtomically(folder, "x", 1)) << "a folder was replaced";
}
#endif
