#pragma once
// The few POSIX calls the shared test suites make, for their Windows builds
// (forced into those programs only; the product has none of this).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
            if (os::makeFolders(folder)) os::writeSetting("DataFolder", folder);
        }
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Replaces the trailing XXXXXX with a name that does not exist yet and makes that folder.
inline char* mkdtemp(char* pattern) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::snprintf(pattern + length - 6, 7, "%06x",
                      unsigned((GetCurrentProcessId() * 7919u + GetTickCount() + ++counter * 104729u) & 0xffffff));
        if (CreateDirectoryA(pattern, nullptr)) return pattern;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
    }
    return nullptr;
}
