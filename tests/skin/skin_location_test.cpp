/*
 * Builds module folders with various skins in a temporary place and checks which skin is chosen,
 * listed and put into the context. The stored choice is the SkinName setting: readSkinChoice
 * returns it if it names a usable skin and falls back to the default otherwise. createSkinContext
 * combines that choice with the list of skins found. The fixture redirects both the module folder
 * and the settings file, so a test has to create its skins and store its choice before it asks.
 */
#include "skin/skin_location.h"

#include "platform/os/files.h"
#include "platform/os/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A module folder and a settings file of the test's own.
class SkinFolders : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::string module;
    void SetUp() override {
        char pattern[] = "/tmp/aurivelle-skins-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        module = (root / "module").string() + "/";
        std::filesystem::create_directories(module);
        os::overrideModuleFolder(module);
        // The config folder is not created here, so writing a setting has to work without it.
        os::overrideSettingsPath((root / "config" / "settings").string());
    }
    void TearDown() override {
        // The redirections are process-wide, so they are reset before the folder they point into
        // is removed.
        os::overrideModuleFolder("");
        os::overrideSettingsPath("");
        std::filesystem::remove_all(root);
    }
    // Where the file lies matters to these tests, not what it holds.
    void makeFile(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("<GUI></GUI>", f);
        std::fclose(f);
    }
    void makeSkin(const std::string& name) { makeFile(std::filesystem::path(module) / name / "skin.xml"); }
    // Writes the setting directly, past writeSkinChoice, so that unusable names can be stored as
    // well.
    void choose(const std::string& name) { ASSERT_TRUE(os::writeSetting("SkinName", name)); }
};

TEST_F(SkinFolders, WithoutAChoiceTheDefaultSkinIsUsed) {
    makeSkin("skin");
    makeSkin("dark");
    EXPECT_EQ(readSkinChoice(module), "skin");
}

TEST_F(SkinFolders, AChosenSkinWithItsFileIsUsed) {
    makeSkin("skin");
    makeSkin("dark");
    choose("dark");
    EXPECT_EQ(readSkinChoice(module), "dark");
}

// Falling back leaves the setting alone: gone stays stored, and the choice takes effect again if
// its folder returns.
TEST_F(SkinFolders, AChosenFolderWithoutItsFileFallsBackAndKeepsTheChoice) {
    makeSkin("skin");
    std::filesystem::create_directories(std::filesystem::path(module) / "empty");
    choose("empty");
    EXPECT_EQ(readSkinChoice(module), "skin");
    choose("gone");
    EXPECT_EQ(readSkinChoice(module), "skin");
    std::string stored;
    ASSERT_TRUE(os::readSetting("SkinName", stored));
    EXPECT_EQ(stored, "gone");
}

// Both ../x and sub/inner lead to folders with a real skin.xml, so the fallback comes from the
// form of the name and not from a missing file.
TEST_F(SkinFolders, ChoicesThatAreNotPlainFolderNamesAreRefused) {
    makeSkin("skin");
    makeSkin("sub/inner");
    makeFile(root / "x" / "skin.xml");  // beside the module folder, not in it
    std::string absolute = (root / "x").string();
    const std::string cases[] = {"../x", "..", ".", "", "sub/inner", absolute, "sub\\inner", std::string(260, 'a')};
    for (const std::string& name : cases) {
        choose(name);
        EXPECT_EQ(readSkinChoice(module), "skin") << name;
    }
}

TEST_F(SkinFolders, WrittenChoicesAreReadBack) {
    makeSkin("skin");
    makeSkin("Dark Wood");
    ASSERT_TRUE(writeSkinChoice("Dark Wood"));
    EXPECT_EQ(readSkinChoice(module), "Dark Wood");
    EXPECT_FALSE(writeSkinChoice("two\nlines"));
}

// New names go after those already in the list, and the result counts the 3 added, not the 4
// present. Blue, dark and skin come in order of name, which is the same here whether or not case
// counts.
TEST_F(SkinFolders, OnlyFoldersHoldingASkinFileAreListed) {
    makeSkin("skin");
    makeSkin("dark");
    makeSkin("Blue");
    std::filesystem::create_directories(std::filesystem::path(module) / "notes");
    std::filesystem::create_directories(std::filesystem::path(module) / "odd" / "skin.xml");  // a folder, not a file
    makeFile(std::filesystem::path(module) / "skin.xml");
    makeFile(std::filesystem::path(module) / "readme.txt");
    SkinNameList names;
    names.append("earlier");
    EXPECT_EQ(listSkins(names, module), 3);
    std::vector<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"earlier", "Blue", "dark", "skin"}));
}

TEST_F(SkinFolders, TheContextPointsAtTheChosenSkin) {
    makeSkin("skin");
    makeSkin("dark");
    choose("dark");
    SkinContext context;
    SkinNameList names;
    // Its address merely stands for a window; the context has to hand back the same pointer.
    int window = 0;
    EXPECT_EQ(createSkinContext(context, names, &window, true), 2);
    EXPECT_EQ(context.skinName, "dark");
    EXPECT_EQ(context.skinFolder, module + "dark/");
    EXPECT_EQ(context.parentWindow, &window);
    EXPECT_TRUE(context.backgroundOnly);
    EXPECT_EQ(names.count(), 2u);
    EXPECT_TRUE(context.bitmaps.empty());
    EXPECT_TRUE(context.variables.empty());
}

TEST_F(SkinFolders, FolderAndFileNamesThatDifferInCaseStillLoad) {
    makeFile(std::filesystem::path(module) / "dark" / "SKIN.XML");
    makeFile(std::filesystem::path(module) / "Skin" / "Skin.xml");
    struct Case {
        const char* choice;  // nullptr: no choice stored
        // The case without a choice must come first, because a stored choice stays in the settings
        // for the cases after it. The expected folder is the spelling on disk: DARK gives dark/,
        // and light, which has no folder, gives the default found as Skin/.
        const char* folder;
    } cases[] = {{nullptr, "Skin"}, {"Dark", "dark"}, {"DARK", "dark"}, {"dark", "dark"}, {"light", "Skin"}};
    for (const Case& c : cases) {
        if (c.choice) choose(c.choice);
        SkinContext context;
        SkinNameList names;
        EXPECT_EQ(createSkinContext(context, names, nullptr, false), 2) << c.folder;
        EXPECT_EQ(context.skinFolder, module + c.folder + "/") << (c.choice ? c.choice : "none");
        EXPECT_TRUE(os::fileExists(skinFileIn(context.skinFolder))) << c.folder;
    }
}

// The count is 0, yet the context still gets the default path, although no such folder exists. A
// caller can't take a filled skinFolder as proof of a skin.
TEST_F(SkinFolders, WithNoSkinsAtAllTheDefaultIsStillNamed) {
    SkinContext context;
    SkinNameList names;
    EXPECT_EQ(createSkinContext(context, names, nullptr, false), 0);
    EXPECT_EQ(context.skinFolder, module + "skin/");
}

// Dots are refused only when they are the whole name, so ..x and a.b pass, while a slash or
// backslash rules a name out wherever it stands.
TEST(SkinFolderName, PlainNames) {
    struct Case { const char* name; bool plain; } cases[] = {
        {"skin", true}, {"Dark Wood", true}, {"..x", true}, {"a.b", true},
        {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"/a", false}, {"a\\b", false},
    };
    for (auto c : cases) EXPECT_EQ(isPlainFolderName(c.name), c.plain) << c.name;
}

} // namespace
