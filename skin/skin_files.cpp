#include "skin/skin_files.h"

#include "platform/os/files.h"
#include "skin/skin_bitmaps.h"
#include "skin/skin_text.h"

namespace {

bool exists(const std::string& path) { return os::fileExists(path) || os::folderExists(path); }

// The entry of `folder` for one level of a name: the exact one, else the
// first (in name order) that differs only in case.
std::string matchEntry(const std::string& folder, std::string_view level) {
    std::string exact(level);
    if (exists(folder + exact)) return exact;
    for (const std::string& entry : os::listEntries(folder))
        if (skin::sameName(entry, level)) return entry;
    return std::string();
}

} // namespace

std::string findInFolder(const std::string& folder, std::string_view relative) {
    if (!isSkinRelativePath(relative)) return std::string();
    const std::string asWritten = folder + std::string(relative);
    if (os::fileExists(asWritten)) return asWritten;
    std::string path = folder;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view level = relative.substr(start, end - start);
        start = end + 1;
        if (level.empty() || level == ".") continue;
        const std::string entry = matchEntry(path, level);
        if (entry.empty()) return std::string();
        path += entry;
        if (end < relative.size()) path += '/';
    }
    return os::fileExists(path) ? path : std::string();
}

std::string findSubfolder(const std::string& folder, std::string_view name) {
    const std::string exact(name);
    if (os::folderExists(folder + exact)) return exact;
    for (const std::string& entry : os::listFolders(folder))
        if (skin::sameName(entry, name)) return entry;
    return std::string();
}
