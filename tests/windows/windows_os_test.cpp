// The Win32 services behind the os layer, checked where they land: the
// registry, the wine prefix's folders, the module's own path, message boxes.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/path_style.h"
#include "platform/os/settings.h"
#include "instrument/data_folder.h"
#include "skin/skin_location.h"

namespace {

std::string registryString(const char* key, const char* value, DWORD& type) {
    char buffer[512] = {};
    DWORD size = sizeof buffer - 1;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<no key>";
    const LONG result = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

void deleteRegistryValue(const char* key, const char* value) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
    RegDeleteValueA(handle, value);
    RegCloseKey(handle);
}

// The Unix path wine keeps a Windows path at (wine's own kernel32 export).
std::string unixPathOf(const std::string& path) {
    using Lookup = char*(__cdecl*)(LPCWSTR);
    auto lookup = reinterpret_cast<Lookup>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!lookup) return std::string();
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* unix = lookup(wide);
    if (!unix) return std::string();
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

constexpr const char* kKey = "Software\\Pellorant\\Aurivelle";

} // namespace

// The only test that touches the real key, so that no other test races it.
TEST(WindowsSettings, SkinChoiceIsAStringValueUnderTheCurrentUsersKey) {
    ASSERT_TRUE(writeSkinChoice("dark"));
    DWORD type = 0;
    EXPECT_EQ(registryString(kKey, "SkinName", type), "dark");
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::string back;
    ASSERT_TRUE(os::readSetting("SkinName", back));
    EXPECT_EQ(back, "dark");

    // A value written by someone else (an installer, the user) is read as well.
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const char other[] = "My Skin";
    RegSetValueExA(handle, "SkinName", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(handle);
    ASSERT_TRUE(os::readSetting("SkinName", back));
    EXPECT_EQ(back, "My Skin");

    // A value of another type is no setting.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExA(handle, "SkinName", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(handle);
    EXPECT_FALSE(os::readSetting("SkinName", back));

    deleteRegistryValue(kKey, "SkinName");
    EXPECT_FALSE(os::readSetting("SkinName", back));
}

TEST(WindowsFolders, DataFolderIsMadeUnderRoamingAppDataInThePrefix) {
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    std::string folder;
    ASSERT_TRUE(resolveDataFolder(folder));
    // The path as "%s\\%s\\%s\\" gives it.
    EXPECT_EQ(folder, std::string(appData) + "\\Pellorant Data\\Aurivelle\\");
    EXPECT_TRUE(os::folderExists(folder));

    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix) GTEST_SKIP() << "WINEPREFIX is not set";
    const std::string unix = unixPathOf(std::string(appData) + "\\Pellorant Data\\Aurivelle");
    EXPECT_EQ(unix.rfind(prefix, 0), 0u) << unix << " is not under " << prefix;
}

TEST(WindowsFolders, ModuleFolderIsTheProgramsOwnFolderWithABackslash) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string expected = path;
    expected = expected.substr(0, expected.find_last_of('\\') + 1);
    EXPECT_EQ(os::moduleFolder(), expected);
}

TEST(WindowsFolders, FilesAreReplacedWholeAndFoldersListedWithoutFiles) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp) + "aurivelle-os-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(os::makeFolders(root + "\\a\\b"));
    ASSERT_TRUE(os::makeFolder(root + "\\c"));
    const std::string file = root + "\\a\\data.bin";
    ASSERT_TRUE(os::writeFileAtomically(file, "first", 5));
    ASSERT_TRUE(os::writeFileAtomically(file, "second!", 7));  // over an existing file
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::readFile(file, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second!");
    EXPECT_TRUE(os::fileExists(file));
    EXPECT_FALSE(os::folderExists(file));
    EXPECT_EQ(os::listFolders(root), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(os::listFolders(root + "\\a"), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(os::readFile(root + "\\missing", bytes));
    DeleteFileA(file.c_str());
    RemoveDirectoryA((root + "\\a\\b").c_str());
    RemoveDirectoryA((root + "\\a").c_str());
    RemoveDirectoryA((root + "\\c").c_str());
    RemoveDirectoryA(root.c_str());
}

TEST(WindowsMessageBoxes, GoToTheSinkWhenOneIsSetAndToStandardErrorWhenAsked) {
    std::string seen;
    os::setMessageSink([&](const std::string& caption, const std::string& text, os::MessageIcon) {
        seen = caption + "|" + text;
    });
    os::showMessageBox("Preset loader", "Default bank error: not an fxb file");
    os::setMessageSink(nullptr);
    EXPECT_EQ(seen, "Preset loader|Default bank error: not an fxb file");

    // The run sets AURIVELLE_MESSAGE_BOX=stderr; a real box would wait for a click.
    ASSERT_STREQ(std::getenv("AURIVELLE_MESSAGE_BOX"), "stderr");
    testing::internal::CaptureStderr();
    os::showMessageBox("Skin Error", "no skin");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Skin Error: no skin\n");
}

TEST(WindowsPaths, AbsolutePathsStartWithADriveOrASeparator) {
    EXPECT_EQ(os::pathSeparator(), '\\');
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {{"C:\\Users\\me", true}, {"h:/MyFiles", true}, {"\\\\server\\share", true}, {"/tmp/x", true},
                 {"C:relative", false},   {"Pellorant Data", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(os::isAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(WindowsShell, TheViewerIsStartedWithTheQuotedDocumentPath) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string record = std::string(temp) + "aurivelle-viewer-" + std::to_string(GetCurrentProcessId());
    DeleteFileA(record.c_str());
    _putenv_s("AURIVELLE_RECORD_FILE", record.c_str());

    const std::string document = "C:\\Program Files\\Aurivelle\\AUV_help.rtf";
    std::string viewer = AURIVELLE_RECORD_ARGS;
    for (char& c : viewer)
        if (c == '/') c = '\\';
    ASSERT_TRUE(os::openDocument(document, viewer));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 2000 && !os::readFile(record, bytes); i++) Sleep(5);
    const std::string line(bytes.begin(), bytes.end());
    EXPECT_NE(line.find("\"" + document + "\""), std::string::npos) << line;
    DeleteFileA(record.c_str());

    // A path that would break out of its quotes is refused before any program starts.
    EXPECT_FALSE(os::openDocument("C:\\a\" /evil \"b.rtf", viewer));
}
