#include "plugin/data_folder.h"

#include "platform/os/files.h"

namespace {
constexpr size_t kMaxDataFolderLength = 255;
}

bool resolveDataFolder(std::string& path) {
    std::string base = os::userDataBase();
    if (base.empty() || !os::makeFolders(base)) return false;
    std::string vendor = base + "/Pellorant Data";
    if (!os::makeFolder(vendor)) return false;
    std::string product = vendor + "/Aurivelle";
    if (!os::makeFolder(product)) return false;
    std::string folder = product + "/";
    if (folder.size() > kMaxDataFolderLength) return false;
    path = folder;
    return true;
}
