#pragma once
// Loads the built bundle's plug-in through the host library, with the user's
// data and config folders pointed at a private temporary folder.
#include "tools/host/plugin_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

inline std::string bundleModulePath() {
    const char* bundle = std::getenv("AURIVELLE_BUNDLE");
    return std::string(bundle ? bundle : "build/bundle/Aurivelle") + "/Aurivelle.so";
}

class PrivateUserFolders {
public:
    PrivateUserFolders() {
        char pattern[] = "/tmp/aurivelle-user-XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "/tmp";
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }
    ~PrivateUserFolders() { std::system(("rm -rf '" + root + "'").c_str()); }
    std::string dataFolder() const { return root + "/data/Pellorant Data/Aurivelle/"; }

    std::string root;
};

inline std::unique_ptr<host::PluginHost> loadBundle(const host::HostSettings& settings = host::HostSettings()) {
    std::string error;
    auto plugin = host::PluginHost::load(bundleModulePath(), error, settings);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}
