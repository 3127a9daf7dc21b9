// The controller map file as users keep it: bindings that must survive a file
// the plug-in cannot read, the mode the user gave it, and no data folder.
#include "tests/data_files/map_fixture.h"

#include <unistd.h>

TEST_F(ControllerMapKeeping, AFileThatCannotBeReadIsReplacedOnlyByAChangedMap) {
    struct Case {
        bool changed;
        bool replaced;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> stored = mapImage(3, 21);
        writeMap(stored, 0600);
        const int status = planted::asUnprivilegedUser([&] {
            testing::internal::CaptureStderr();
            loadControllerMap();
            const std::string told = testing::internal::GetCapturedStderr();
            if (controllerMap[3].load() != kUnbound) return 2;  // it could read it after all
            if (told.find(mapPath()) == std::string::npos) return 3;  // the user was not told
            if (c.changed) {
                controllerMap[7].store(40);
                markControllerMapChanged();
            }
            return saveControllerMap() ? 1 : 0;
        });
        ASSERT_NE(status, 2) << "the child could read the file";
        ASSERT_NE(status, planted::kCannotDropRights) << "cannot drop privileges";
        ASSERT_NE(status, 3) << "nothing said about the file that cannot be read";
        EXPECT_EQ(status, c.replaced ? 1 : 0) << c.changed;
        if (c.replaced) EXPECT_EQ(fileBytes(), mapImage(7, 40)) << c.changed;
        else EXPECT_EQ(fileBytes(), stored) << c.changed;
        EXPECT_EQ(modeOf(mapPath()), 0600u) << c.changed;
    }
}

TEST_F(ControllerMapKeeping, ASavedMapKeepsTheModeOfTheFileItReplaces) {
    writeMap(mapImage(3, 21), 0640);
    loadControllerMap();
    EXPECT_EQ(controllerMap[3].load(), 21);
    controllerMap[3].store(22);
    markControllerMapChanged();
    ASSERT_TRUE(saveControllerMap());
    EXPECT_EQ(fileBytes(), mapImage(3, 22));
    EXPECT_EQ(modeOf(mapPath()), 0640u);
}

TEST_F(ControllerMapKeeping, WithoutADataFolderTheMapStaysInMemoryAndNothingLandsInTheCurrentFolder) {
    // The data base is a file, so no folder can be made under it.
    const std::string blocker = root + "/blocker";
    ASSERT_TRUE(os::writeFileAtomically(blocker, "x", 1));
    setenv("XDG_DATA_HOME", (blocker + "/data").c_str(), 1);
    const std::string current = root + "/current";
    ASSERT_TRUE(os::makeFolders(current));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(current.c_str()), 0);

    testing::internal::CaptureStderr();
    loadControllerMap();
    controllerMap[5].store(30);
    markControllerMapChanged();
    const bool saved = saveControllerMap();
    loadControllerMap();  // a second instance in the same host
    const bool savedAgain = saveControllerMap();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAgain);
    EXPECT_EQ(controllerMap[5].load(), 30);
    EXPECT_FALSE(os::fileExists(current + "/" + kControllerMapFileName));
    EXPECT_FALSE(os::fileExists(std::string(previous) + "/" + kControllerMapFileName));
    const std::string notice = "session only";
    ASSERT_NE(told.find(notice), std::string::npos) << told;
    EXPECT_EQ(told.find(notice, told.find(notice) + 1), std::string::npos) << "told more than once: " << told;
}
