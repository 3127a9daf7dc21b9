#include "skin/skin_location.h"

#include "platform/os/files.h"
#include "platform/os/settings.h"

namespace {

bool hasSkinFile(const std::string& moduleFolder, const std::string& name) {
    return os::fileExists(moduleFolder + name + "/" + kSkinFileName);
}

} // namespace

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSkinFolderName) return false;
    if (name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string readSkinChoice(const std::string& moduleFolder) {
    std::string name;
    if (!os::readSetting(kSkinChoiceKey, name)) return kDefaultSkinName;
    // A stored name that would lead out of the module folder is refused like
    // a skin that is not there.
    if (!isPlainFolderName(name) || !hasSkinFile(moduleFolder, name)) return kDefaultSkinName;
    return name;
}

bool writeSkinChoice(const std::string& name) { return os::writeSetting(kSkinChoiceKey, name); }

int listSkins(SkinNameList& names, const std::string& moduleFolder) {
    int listed = 0;
    for (const std::string& folder : os::listFolders(moduleFolder)) {
        if (!hasSkinFile(moduleFolder, folder)) continue;
        names.append(folder);
        ++listed;
    }
    return listed;
}
