#pragma once
// Loads the built bundle's plug-in through the host library, with the user's
// data and config folders pointed at a private temporary folder.
#include "tests/support/test_folder.h"
#include "tools/host/plugin_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

inline std::string bundleModulePath() {
    const char* bundle = std::getenv("AURIVELLE_BUNDLE");
    return std::string(bundle ? bundle : AURIVELLE_BUNDLE_DEFAULT) + "/Aurivelle.so";
}

// Private user folders, and a private copy of the plug-in module alone, so a
// test sees a fresh instance: no shipped bank, no skins, no saved bindings.
class PrivateUserFolders {
public:
    PrivateUserFolders() {
        root = makeTestFolder("aurivelle-user");
        useUserFoldersIn(root);
        std::system(("mkdir -p '" + root + "/module' && cp '" + bundleModulePath() + "' '" + modulePath() + "'").c_str());
        current() = this;
    }
    ~PrivateUserFolders() {
        current() = nullptr;
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // The shipped bank beside the private module, as an installed bundle has it.
    void addFactoryBank() {
        std::string bundle = bundleModulePath();
        bundle.resize(bundle.size() - std::string("Aurivelle.so").size());
        std::system(("cp '" + bundle + "default.fxb' '" + moduleFolder() + "'").c_str());
    }
    std::string dataFolder() const { return root + "/data/Pellorant Data/Aurivelle/"; }
    std::string moduleFolder() const { return root + "/module/"; }
    std::string modulePath() const { return root + "/module/Aurivelle.so"; }

    static PrivateUserFolders*& current() {
        static PrivateUserFolders* folders = nullptr;
        return folders;
    }

    std::string root;
};

// Loads the private copy when the test made one, else the bundle itself.
inline std::unique_ptr<host::PluginHost> loadBundle(const host::HostSettings& settings = host::HostSettings()) {
    std::string error;
    std::string path = PrivateUserFolders::current() ? PrivateUserFolders::current()->modulePath() : bundleModulePath();
    auto plugin = host::PluginHost::load(path, error, settings);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}
