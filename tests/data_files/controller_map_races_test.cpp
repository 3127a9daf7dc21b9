// The controller map among other writers and odd files: instances starting
// and stopping in parallel, links planted beside the map or at its place, a
// FIFO, files that are not a whole map, and a file far larger than one.
#include "tests/data_files/map_fixture.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace {

const std::string kLetter = "Dear reader, this letter is mine.\n";

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

TEST_F(ControllerMapKeeping, InstancesStartingAndStoppingInParallelKeepTheBindings) {
    const std::vector<uint8_t> stored = mapImage(3, 21);
    writeMap(stored, 0644);
    constexpr int kProcesses = 3, kThreads = 4, kInstances = 150;
    // Each thread plays a host creating and destroying instances.
    const std::vector<pid_t> hosts = planted::startWorkers(kProcesses, kThreads, [](int, int) {
        for (int i = 0; i < kInstances; ++i) {
            loadControllerMap();
            saveControllerMap();
        }
    });
    ASSERT_EQ(hosts.size(), size_t(kProcesses));
    int notWhole = 0;
    const int reads = planted::watchWorkers(hosts, [&] {
        if (fileBytes().size() != kControllerMapFileSize) ++notWhole;
    });
    std::printf("%d reads while the writers ran, %d of them not whole\n", reads, notWhole);
    EXPECT_EQ(notWhole, 0) << "of " << reads << " reads saw a missing or partial map";
    EXPECT_EQ(fileBytes(), stored) << "the bindings were lost";
    EXPECT_EQ(os::listEntries(folder), std::vector<std::string>{kControllerMapFileName}) << "temporary files left";
}

TEST_F(ControllerMapKeeping, ALinkPlantedAtATemporaryNameRedirectsNothing) {
    const std::string letter = root + "/letter.txt";
    ASSERT_TRUE(os::writeFileAtomically(letter, kLetter.data(), kLetter.size()));
    const std::string prefix = mapPath() + ".tmp." + std::to_string(getpid());
    std::vector<std::string> planted = {prefix};
    for (int attempt = 0; attempt < 4; ++attempt)
        planted.push_back(prefix + "." + std::to_string(gettid()) + "." + std::to_string(attempt));
    for (const std::string& name : planted) ASSERT_EQ(symlink(letter.c_str(), name.c_str()), 0) << name;

    loadControllerMap();
    controllerMap[7].store(40);
    markControllerMapChanged();
    EXPECT_TRUE(saveControllerMap());
    EXPECT_EQ(textOf(fileBytes(letter)), kLetter) << "the user's document was overwritten";
    EXPECT_EQ(planted::typeOf(mapPath()), 'f');
    EXPECT_EQ(fileBytes(), mapImage(7, 40));
    for (const std::string& name : planted) EXPECT_EQ(planted::linkTarget(name), letter) << name;
}

TEST_F(ControllerMapKeeping, AMapPathThatIsALinkOrAFifoIsLeftAlone) {
    const std::string letter = root + "/letter.bin";
    const std::vector<uint8_t> letterBytes = mapImage(2, 11);
    ASSERT_TRUE(os::writeFileAtomically(letter, letterBytes.data(), letterBytes.size()));
    struct Case {
        const char* what;
        std::function<int()> plant;
        char type;
    } cases[] = {
        {"a link to a document", [&] { return symlink(letter.c_str(), mapPath().c_str()); }, 'l'},
        {"a link to nothing", [&] { return symlink((root + "/gone").c_str(), mapPath().c_str()); }, 'l'},
        {"a FIFO", [&] { return mkfifo(mapPath().c_str(), 0644); }, 'p'},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.plant(), 0) << c.what;
        testing::internal::CaptureStderr();
        loadControllerMap();
        controllerMap[7].store(40);
        markControllerMapChanged();
        const bool saved = saveControllerMap();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(planted::typeOf(mapPath()), c.type) << c.what;
        EXPECT_NE(told.find(mapPath()), std::string::npos) << c.what << ": the user was not told: " << told;
        EXPECT_EQ(fileBytes(letter), letterBytes) << c.what;
        EXPECT_EQ(planted::typeOf(root + "/gone"), '-') << c.what;
        ASSERT_EQ(unlink(mapPath().c_str()), 0);
    }
}

TEST_F(ControllerMapKeeping, AFileThatIsNotAWholeMapIsNeverTakenForNoBindings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t first, second;  // parameters 0 and 1 as loaded
    } cases[] = {
        {"an empty file", {}, kUnbound, kUnbound},
        {"8 bytes", {7, 0, 0, 0, 21, 0, 0, 0}, 7, 21},
    };
    for (const Case& c : cases) {
        writeMap(c.bytes, 0644);
        loadControllerMap();
        EXPECT_EQ(controllerMap[0].load(), c.first) << c.what;
        EXPECT_EQ(controllerMap[1].load(), c.second) << c.what;
        EXPECT_EQ(controllerMap[2].load(), kUnbound) << c.what;
        EXPECT_FALSE(saveControllerMap()) << c.what;  // an instance that learned nothing
        EXPECT_EQ(fileBytes(), c.bytes) << c.what << " was saved over";
        // A binding the user learns is the user's to keep.
        controllerMap[9].store(50);
        markControllerMapChanged();
        EXPECT_TRUE(saveControllerMap()) << c.what;
        std::vector<uint8_t> expected = mapImage(9, 50);
        std::memcpy(expected.data(), &c.first, 4);
        std::memcpy(expected.data() + 4, &c.second, 4);
        EXPECT_EQ(fileBytes(), expected) << c.what;
    }
}

TEST_F(ControllerMapKeeping, AHugeFileIsReadOnlyAsFarAsAMapReaches) {
    if (planted::kSanitized) GTEST_SKIP() << "a sanitizer's reserved address space defeats the limit";
    // 2 GiB, most of it a hole, after a whole map.
    writeMap(mapImage(3, 21), 0644);
    constexpr off_t kHuge = off_t(2) << 30;
    ASSERT_EQ(truncate(mapPath().c_str(), kHuge), 0);
    const int status = planted::withAddressSpaceLimit(size_t(1) << 30, [] {
        loadControllerMap();
        return controllerMap[3].load() == 21 && controllerMap[4].load() == kUnbound ? 0 : 1;
    });
    ASSERT_NE(status, planted::kCannotLimitMemory);
    EXPECT_EQ(status, 0) << "1: the map's entries are wrong; otherwise the load failed (" << status << ")";
}
