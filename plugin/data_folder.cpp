#include "plugin/data_folder.h"

#include "platform/os/files.h"
#include "plugin/data_folder_choice.h"

namespace {
constexpr size_t kMaxDataFolderLength = 255;
}

bool resolveDataFolder(std::string& path) {
    // A folder the user named in the editor's data-folder prompt comes first.
    if (chosenDataFolder(path)) return true;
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
