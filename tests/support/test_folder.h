#pragma once
// A fresh folder under /tmp for one test. Tests delete it recursively when
// they end, so there is no fallback: without a folder of its own the test
// program stops rather than work in (and later remove) a shared one.
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string makeTestFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a test folder %s\n", pattern.c_str());
        std::abort();
    }
    return pattern;
}

// Points the user's data and config folders into root, so a test never
// reads or writes the real ones.
inline void useUserFoldersIn(const std::string& root) {
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
}
