#pragma once
// The few POSIX calls the shared test suites make, for their Windows builds
// (forced into those programs only; the product has none of this).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/settings.h"

// Fixtures keep their user files apart by pointing XDG_DATA_HOME and then
// XDG_CONFIG_HOME at private folders. On Windows the settings are registry
// values, which the override moves into a key of the test's own, and the
// data folder is the shared application-data folder: the test's own folder
// is named as the user's data-folder choice instead.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    if (std::strcmp(name, "XDG_CONFIG_HOME") == 0) {
        os::overrideSettingsPath(std::string(value) + "/Pellorant/Aurivelle/settings");
        if (const char* data = std::getenv("XDG_DATA_HOME")) {
            const std::string folder = std::string(data) + "/Pellorant Data/Aurivelle";
            // The user's choice is a full path, drive included, as one typed in the prompt.
            char full[MAX_PATH];
            const DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
            if (os::makeFolders(folder) && length > 0 && length < MAX_PATH) os::writeSetting("DataFolder", full);
        }
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

namespace posix_compat {

inline void removeTree(const std::string& path) {
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(child);
            else DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

// The fixtures remove their folders with "rm -rf" through std::system, which
// Windows has not: the folders this process made go when it ends.
struct MadeFolders {
    std::vector<std::string> paths;
    ~MadeFolders() {
        for (const std::string& path : paths) removeTree(path);
    }
};

inline MadeFolders& madeFolders() {
    static MadeFolders folders;
    return folders;
}

} // namespace posix_compat

// Replaces the trailing XXXXXX with a name that does not exist yet and makes that folder.
inline char* mkdtemp(char* pattern) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::snprintf(pattern + length - 6, 7, "%06x",
                      unsigned((GetCurrentProcessId() * 7919u + GetTickCount() + ++counter * 104729u) & 0xffffff));
        if (CreateDirectoryA(pattern, nullptr)) {
            posix_compat::madeFolders().paths.push_back(pattern);
            return pattern;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
    }
    return nullptr;
}
