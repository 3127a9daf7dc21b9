#include "instrument/data_folder_choice.h"

#include "platform/os/files.h"
#include "platform/os/path_style.h"
#include "platform/os/settings.h"

namespace {

// Users paste paths with blanks around them or in quotes.
std::string trimmed(const std::string& text) {
    const char* drop = " \t\r\n\"'";
    std::size_t first = text.find_first_not_of(drop);
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(drop);
    return text.substr(first, last - first + 1);
}

} // namespace

bool storeDataFolderChoice(const std::string& typed) {
    std::string path = trimmed(typed);
    if (path.empty()) return false;
    return os::writeSetting(kDataFolderKey, path);
}

bool chosenDataFolder(std::string& path) {
    std::string stored;
    if (!os::readSetting(kDataFolderKey, stored)) return false;
    if (!os::isAbsolutePath(stored) || !os::folderExists(stored)) return false;
    const char separator = os::pathSeparator();
    // Windows also takes '/' between folders.
    if (stored.back() != separator && stored.back() != '/') stored += separator;
    path = stored;
    return true;
}
