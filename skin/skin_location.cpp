#include "skin/skin_location.h"

#include "platform/os/files.h"
#include "platform/os/path_style.h"
#include "platform/os/settings.h"
#include "instrument/data_folder_choice.h"
#include "skin/skin_files.h"

namespace {

bool hasSkinFile(const std::string& home, const std::string& name) {
    return !findInFolder(home + name + os::pathSeparator(), kSkinFileName).empty();
}

// The folder of `home` that `name` names (letter case aside) when it holds a
// skin; empty otherwise.
std::string skinFolderNamed(const std::string& home, const std::string& name) {
    const std::string folder = findSubfolder(home, name);
    return !folder.empty() && hasSkinFile(home, folder) ? folder : std::string();
}

} // namespace

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSkinFolderName) return false;
    if (name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string skinHome() {
    std::string chosen;
    if (chosenDataFolder(chosen)) {
        for (const std::string& folder : os::listFolders(chosen))
            if (hasSkinFile(chosen, folder)) return chosen;
    }
    return os::moduleFolder();
}

std::string readSkinChoice(const std::string& home) {
    std::string name;
    // A stored name that would lead out of the skin home is refused like a
    // skin that is not there.
    if (os::readSetting(kSkinChoiceKey, name) && isPlainFolderName(name)) {
        const std::string folder = skinFolderNamed(home, name);
        if (!folder.empty()) return folder;
    }
    const std::string fallback = skinFolderNamed(home, kDefaultSkinName);
    if (!fallback.empty()) return fallback;
    // A home without the default skin (a data folder the user filled) uses its first skin.
    for (const std::string& folder : os::listFolders(home))
        if (hasSkinFile(home, folder)) return folder;
    return kDefaultSkinName;
}

std::string skinFileIn(const std::string& skinFolder) {
    const std::string found = findInFolder(skinFolder, kSkinFileName);
    return found.empty() ? skinFolder + kSkinFileName : found;
}

bool writeSkinChoice(const std::string& name) { return os::writeSetting(kSkinChoiceKey, name); }

int listSkins(SkinNameList& names, const std::string& home) {
    int listed = 0;
    for (const std::string& folder : os::listFolders(home)) {
        if (!hasSkinFile(home, folder)) continue;
        names.append(folder);
        ++listed;
    }
    return listed;
}
