/*
 * Exercises the platform layer for random numbers, message boxes, settings, files and document
 * opening. Tests that write files work in a TempFolder. The message sink, settings path, module
 * folder and environment variables belong to the whole process, so a test that changes one sets it
 * again afterwards, and later tests do not run under its values.
 */
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/random15.h"
#include "platform/os/settings.h"
#include "tests/os/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(Random15, FollowsTheClassicRuntimeSequence) {
    os::Random15 random(1);
    // The first five results of the Microsoft C runtime's rand() for seed 1: 1 * 214013 + 2531011
    // = 2745024, and shifting that right by 16 bits gives 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(random.next(), value);
}

TEST(Random15, StaysWithinFifteenBits) {
    os::Random15 random(12345);
    for (int i = 0; i < 100000; ++i) {
        int v = random.next();
        // ASSERT stops at the first bad draw, where EXPECT could print up to 100000 failures.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, os::kRandom15Max);
    }
}

TEST(MessageBox, RecordingSinkSeesCaptionAndText) {
    std::vector<std::string> seen;
    // The sink holds a reference to seen, so it must not stay installed after this test returns.
    os::setMessageSink([&](const std::string& caption, const std::string& text, os::MessageIcon) {
        seen.push_back(caption + "|" + text);
    });
    os::showMessageBox("Error!", "Can't load bank, wrong file size!");
    // Removed before the first ASSERT, because a failing ASSERT returns at once and would skip a
    // later reset.
    os::setMessageSink(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Error!|Can't load bank, wrong file size!");
}

TEST(Settings, WriteThenReadKeepsOtherKeys) {
    TempFolder temp;
    // The cfg folder does not exist yet, so the first write has to create it.
    os::overrideSettingsPath(temp.file("cfg/settings"));
    EXPECT_TRUE(os::writeSetting("SkinName", "dark"));
    EXPECT_TRUE(os::writeSetting("DataFolder", "/x/y"));
    // Writing a key again must replace its value and leave the DataFolder entry written in between
    // untouched.
    EXPECT_TRUE(os::writeSetting("SkinName", "skin"));
    std::string value;
    EXPECT_TRUE(os::readSetting("SkinName", value));
    EXPECT_EQ(value, "skin");
    EXPECT_TRUE(os::readSetting("DataFolder", value));
    EXPECT_EQ(value, "/x/y");
    EXPECT_FALSE(os::readSetting("Missing", value));
    os::overrideSettingsPath("");
}

TEST(Settings, RefusesValuesThatWouldForgeEntries) {
    TempFolder temp;
    os::overrideSettingsPath(temp.file("settings"));
    // Stored as it is, the line break would start a second line that reads back as a DataFolder
    // entry; the read below checks that none appeared.
    EXPECT_FALSE(os::writeSetting("SkinName", "a\nDataFolder=/etc"));
    // An equals sign in the key would make the line a=b=c, which no longer shows where the key
    // ends.
    EXPECT_FALSE(os::writeSetting("a=b", "c"));
    std::string value;
    EXPECT_FALSE(os::readSetting("DataFolder", value));
    os::overrideSettingsPath("");
}

TEST(Files, AtomicWriteReplacesWholeFile) {
    TempFolder temp;
    std::string path = temp.file("map.bin");
    // The second content is shorter on purpose: overwriting in place without truncating would
    // leave 160 old bytes after the 8 new ones.
    std::vector<uint8_t> first(168, 7), second(8, 9), back;
    ASSERT_TRUE(os::writeFileAtomically(path, first.data(), first.size()));
    ASSERT_TRUE(os::writeFileAtomically(path, second.data(), second.size()));
    ASSERT_TRUE(os::readFile(path, back));
    EXPECT_EQ(back, second);
    EXPECT_EQ(os::listFolders(temp.path).size(), 0u);
}

TEST(Files, ListsOnlyFoldersSorted) {
    TempFolder temp;
    // Creates b and inner in one call. Making b before a shows that the result is sorted, and
    // inner must not appear because only direct children are listed.
    ASSERT_TRUE(os::makeFolders(temp.file("b/inner")));
    ASSERT_TRUE(os::makeFolder(temp.file("a")));
    std::vector<uint8_t> bytes{1};
    ASSERT_TRUE(os::writeFileAtomically(temp.file("plain"), bytes.data(), bytes.size()));
    EXPECT_EQ(os::listFolders(temp.path), (std::vector<std::string>{"a", "b"}));
}

TEST(Files, DataBaseFollowsXdgThenHome) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; later savedData only tells
    // whether the variable was set at all.
    std::string saved = savedData ? savedData : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The trailing slash must be gone from the result.
    setenv("XDG_DATA_HOME", "/data/home/", 1);
    EXPECT_EQ(os::userDataBase(), "/data/home");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(os::userDataBase(), "/home/u/.local/share");
    setenv("XDG_DATA_HOME", "relative", 1);  // only absolute paths count
    EXPECT_EQ(os::userDataBase(), "/home/u/.local/share");
    if (savedData) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(Files, ModuleFolderEndsWithSlashAndCanBeOverridden) {
    // The real folder is kept so that the last check can show that lifting the override brings it
    // back.
    std::string folder = os::moduleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    os::overrideModuleFolder("/opt/x");
    EXPECT_EQ(os::moduleFolder(), "/opt/x/");
    os::overrideModuleFolder("");
    EXPECT_EQ(os::moduleFolder(), folder);
}

TEST(OpenDocument, TheNamedViewerComesFirstAndNoViewerAtAllIsReported) {
    TempFolder temp;
    const std::string document = temp.file("help.rtf");
    ASSERT_TRUE(os::writeFileAtomically(document, "{\\rtf1}", 7));
    // A viewer that leaves a mark of what it was given.
    const std::string viewer = temp.file("viewer");
    // The mark is written under another name and then moved, so the wait below never finds a
    // half-written file. mv is called by its full path because PATH will point at the temporary
    // folder.
    const std::string script = "#!/bin/sh\necho \"$1\" > '" + temp.file("shown") + ".tmp'; /bin/mv '" + temp.file("shown") +
                               ".tmp' '" + temp.file("shown") + "'\n";
    ASSERT_TRUE(os::writeFileAtomically(viewer, script.data(), script.size()));
    // The script is started as a program, so it needs execute permission.
    ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);

    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", temp.path.c_str(), 1);  // no xdg-open here
    // The results are only stored here, so that PATH is restored before any check can end the
    // test.
    const bool shown = os::openDocument(document, viewer);
    const bool withoutViewer = os::openDocument(document, "no-such-viewer");
    const bool withNone = os::openDocument(document);
    setenv("PATH", saved.c_str(), 1);

    EXPECT_TRUE(shown);
    EXPECT_FALSE(withoutViewer);
    EXPECT_FALSE(withNone);
    std::vector<uint8_t> mark;
    // The viewer may still be running when openDocument returns, so this polls every 10 ms for
    // about 10 seconds at most.
    for (int i = 0; i < 1000 && !os::fileExists(temp.file("shown")); i++) usleep(10000);
    ASSERT_TRUE(os::readFile(temp.file("shown"), mark));
    // The line break comes from echo; the rest must be the document path as the viewer's first
    // argument.
    EXPECT_EQ(std::string(mark.begin(), mark.end()), document + "\n");
}

TEST(OpenDocument, AViewerThatHasExitedLeavesNoChildBehind) {
    TempFolder temp;
    const std::string document = temp.file("help.rtf");
    ASSERT_TRUE(os::writeFileAtomically(document, "{\\rtf1}", 7));
    const std::string viewer = temp.file("viewer");
    const std::string script = "#!/bin/sh\n: > '" + temp.file("shown") + "'\n";
    ASSERT_TRUE(os::writeFileAtomically(viewer, script.data(), script.size()));
    ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);

    ASSERT_TRUE(os::openDocument(document, viewer));
    for (int i = 0; i < 1000 && !os::fileExists(temp.file("shown")); i++) usleep(10000);
    ASSERT_TRUE(os::fileExists(temp.file("shown")));
    // The viewer has done its work and ends: it must not become a zombie of
    // this process (a host would collect one per click on Help).
    for (int i = 0; i < 100; i++) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while a child is still running, -1 when there is no
        // child, and a process id when it has just collected an exited one. Only the last fails
        // the test; 0 means try again, for about a second.
        const pid_t left = waitpid(-1, &status, WNOHANG);
        ASSERT_LE(left, 0) << "an exited viewer was still this process's child";
        if (left < 0) break;
        usleep(10000);
    }
    // Demands that no child is left at all, so the test relies on nothing else in this process
    // having one running.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}
