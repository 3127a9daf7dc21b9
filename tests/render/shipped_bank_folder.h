#pragma once
// A private module folder holding the built default bank, and private user
// folders, for tests that build plug-ins playing the shipped programs. The
// bank is copied with the library's streams: the suite also runs where no
// shell has cp.
#include "platform/os/files.h"
#include "tests/support/test_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

class ShippedBankFolder {
public:
    explicit ShippedBankFolder(const char* prefix) : root(makeTestFolder(prefix)) {
        useUserFoldersIn(root);
        os::makeFolders(root + "/module");
        std::ifstream bank(AURIVELLE_BUNDLE_DEFAULT "/default.fxb", std::ios::binary);
        std::ofstream copy(root + "/module/default.fxb", std::ios::binary);
        copy << bank.rdbuf();
        os::overrideModuleFolder(root + "/module");
    }
    ~ShippedBankFolder() {
        os::overrideModuleFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ShippedBankFolder(const ShippedBankFolder&) = delete;
    ShippedBankFolder& operator=(const ShippedBankFolder&) = delete;

    const std::string root;
};
