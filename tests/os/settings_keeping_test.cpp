// The settings file as users keep it: a file that cannot be read is never
// replaced by one holding only the key being saved, and writers in several
// processes and threads lose none of each other's keys.
#include "platform/os/settings.h"
#include "platform/os/files.h"
#include "tests/os/planted_files.h"
#include "tests/os/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kStored = "HelpViewer=/usr/bin/ted\nDataFolder=/home/user/Music/Aurivelle\n";

class SettingsKeeping : public ::testing::Test {
protected:
    void SetUp() override {
        chmod(temp.path.c_str(), 0777);  // the unprivileged child may write here
        path = temp.file("settings");
        os::overrideSettingsPath(path);
    }
    void TearDown() override { os::overrideSettingsPath(""); }
    std::string contents() const {
        std::vector<uint8_t> bytes;
        os::readFile(path, bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder temp;
    std::string path;
};

} // namespace

TEST_F(SettingsKeeping, AFileThatCannotBeReadIsLeftAsItIsAndTheUserIsToldOnce) {
    ASSERT_TRUE(os::writeFileAtomically(path, kStored.data(), kStored.size()));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const int status = planted::asUnprivilegedUser([&] {
        testing::internal::CaptureStderr();
        const bool first = os::writeSetting("SkinName", "dark");
        const bool second = os::writeSetting("SkinName", "skin");
        const std::string told = testing::internal::GetCapturedStderr();
        if (first || second) return 1;  // a save reported success
        const size_t at = told.find(path);
        if (at == std::string::npos) return 2;  // nobody was told
        if (told.find(path, at + 1) != std::string::npos) return 3;  // told twice
        return 0;
    });
    ASSERT_NE(status, planted::kCannotDropRights) << "cannot drop root's rights";
    EXPECT_EQ(status, 0) << "1: a save reported success, 2: the user was not told, 3: told more than once";
    EXPECT_EQ(contents(), kStored) << "the settings file was replaced";
}

TEST_F(SettingsKeeping, WritersInSeveralProcessesAndThreadsKeepEveryKey) {
    ASSERT_TRUE(os::writeFileAtomically(path, kStored.data(), kStored.size()));
    constexpr int kProcesses = 3, kThreads = 2, kWrites = 60;
    const std::vector<pid_t> writers = planted::startWorkers(kProcesses, kThreads, [](int p, int t) {
        const std::string key = "Key" + std::to_string(p) + "_" + std::to_string(t);
        for (int i = 0; i < kWrites; ++i) os::writeSetting(key, std::to_string(i));
    });
    ASSERT_EQ(writers.size(), size_t(kProcesses));
    int lost = 0;
    const int reads = planted::watchWorkers(writers, [&] {
        std::string viewer;
        if (!os::readSetting("HelpViewer", viewer) || viewer != "/usr/bin/ted") ++lost;
    });
    std::printf("%d reads while the writers ran, %d of them without a key the user had\n", reads, lost);
    EXPECT_EQ(lost, 0) << "of " << reads << " reads missed a key the user had";
    std::string value;
    EXPECT_TRUE(os::readSetting("DataFolder", value));
    for (int p = 0; p < kProcesses; ++p)
        for (int t = 0; t < kThreads; ++t) {
            const std::string key = "Key" + std::to_string(p) + "_" + std::to_string(t);
            EXPECT_TRUE(os::readSetting(key, value) && value == std::to_string(kWrites - 1)) << key << " lost";
        }
    EXPECT_EQ(os::listEntries(temp.path), std::vector<std::string>{"settings"}) << "temporary files left behind";
}
