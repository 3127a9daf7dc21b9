#pragma once
// A private data folder holding the controller map file, open to the
// unprivileged child of a test so that only the file itself can stop it.
#include "platform/os/files.h"
#include "instrument/controller_map.h"
#include "tests/os/planted_files.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A map binding one parameter, every other entry unbound.
inline std::vector<uint8_t> mapImage(int parameter, int32_t controller) {
    std::vector<uint8_t> bytes(kControllerMapFileSize, 0xFF);
    std::memcpy(bytes.data() + 4 * parameter, &controller, 4);
    return bytes;
}

inline mode_t modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class ControllerMapKeeping : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTestFolder("aurivelle-map");
        // Every level open to the unprivileged child, so only the file's own mode stops it.
        chmod(root.c_str(), 0777);
        folder = root + "/data/Pellorant Data/Aurivelle/";
        ASSERT_TRUE(os::makeFolders(folder));
        ASSERT_EQ(std::system(("chmod -R 0777 '" + root + "/data'").c_str()), 0);
        useUserFoldersIn(root);
        ASSERT_TRUE(os::makeFolders(root + "/module"));
        os::overrideModuleFolder(root + "/module");
        for (auto& entry : controllerMap) entry.store(kUnbound);
    }
    void TearDown() override {
        os::overrideModuleFolder("");
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string mapPath() const { return folder + kControllerMapFileName; }
    void writeMap(const std::vector<uint8_t>& bytes, mode_t mode) {
        ASSERT_TRUE(os::writeFileAtomically(mapPath(), bytes.data(), bytes.size()));
        ASSERT_EQ(chmod(mapPath().c_str(), mode), 0);
    }
    std::vector<uint8_t> fileBytes(const std::string& path) const {
        std::vector<uint8_t> bytes;
        os::readFile(path, bytes);
        return bytes;
    }
    std::vector<uint8_t> fileBytes() const { return fileBytes(mapPath()); }

    std::string root;
    std::string folder;
};
