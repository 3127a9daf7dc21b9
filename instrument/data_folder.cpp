#include "instrument/data_folder.h"

#include "platform/os/files.h"
#include "platform/os/path_style.h"
#include "instrument/data_folder_choice.h"

namespace {
constexpr size_t kMaxDataFolderLength = 255;
}

bool resolveDataFolder(std::string& path) {
    // A folder the user named in the editor's data-folder prompt comes first.
    if (chosenDataFolder(path)) return true;
    std::string base = os::userDataBase();
    if (base.empty() || !os::makeFolders(base)) return false;
    // "<base>\Pellorant Data\Aurivelle\" on Windows, with '/' on Linux.
    const std::string separator(1, os::pathSeparator());
    std::string vendor = base + separator + "Pellorant Data";
    if (!os::makeFolder(vendor)) return false;
    std::string product = vendor + separator + "Aurivelle";
    if (!os::makeFolder(product)) return false;
    std::string folder = product + separator;
    if (folder.size() > kMaxDataFolderLength) return false;
    path = folder;
    return true;
}
