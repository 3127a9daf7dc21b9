#include "platform/os/settings.h"

#include "platform/os/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace os {
namespace {

// A settings file is a few short lines; a far larger one is not ours to rewrite.
constexpr size_t kMaxSettingsBytes = 1 << 20;

std::mutex settingsMutex;
std::atomic<bool> troubleTold{false};
std::string& pathOverride() {
    static std::string path;
    return path;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::pair<std::string, std::string>> parse(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return entries;
}

// Told once per process: every later save fails the same way.
void tellOnce(const std::string& path, const char* trouble) {
    if (troubleTold.exchange(true)) return;
    std::fprintf(stderr, "Aurivelle: the settings file %s %s; it is left as it is and settings are not saved\n",
                 path.c_str(), trouble);
}

// Whole-file rewrites from other processes take turns: each holds the
// settings folder locked from its read to its rename.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (fd >= 0 && flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd >= 0) close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

enum class Stored { entries, none, unreadable };

// The file's entries; `unreadable` (and the user told) when a file is there
// that cannot be read whole, so that no save takes it for an empty one.
Stored readStore(const std::string& path, std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<uint8_t> bytes;
    switch (readRegularFile(path, kMaxSettingsBytes + 1, bytes)) {
    case FileRead::missing: return Stored::none;
    case FileRead::notRegular: tellOnce(path, "is not a regular file"); return Stored::unreadable;
    case FileRead::failed: tellOnce(path, "cannot be read"); return Stored::unreadable;
    case FileRead::ok: break;
    }
    if (bytes.size() > kMaxSettingsBytes) {
        tellOnce(path, "is too large to be a settings file");
        return Stored::unreadable;
    }
    entries = parse(bytes);
    return Stored::entries;
}

} // namespace

std::string settingsPath() {
    {
        std::lock_guard<std::mutex> guard(settingsMutex);
        if (!pathOverride().empty()) return pathOverride();
    }
    std::string base = userConfigBase();
    if (base.empty()) return std::string();
    return base + "/Pellorant/Aurivelle/settings";
}

void overrideSettingsPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(settingsMutex);
    pathOverride() = path;
}

bool readSetting(const std::string& key, std::string& value) {
    std::string path = settingsPath();
    std::vector<std::pair<std::string, std::string>> entries;
    if (path.empty() || readStore(path, entries) != Stored::entries) return false;
    for (auto& [k, v] : entries) {
        if (k == key) {
            value = v;
            return true;
        }
    }
    return false;
}

bool writeSetting(const std::string& key, const std::string& value) {
    // Keys and values are single lines: a newline would forge another entry.
    if (key.empty() || key.find_first_of("=\n\r") != std::string::npos) return false;
    if (value.find_first_of("\n\r") != std::string::npos) return false;
    std::string path = settingsPath();
    const std::string folder = folderOf(path);
    if (path.empty() || !makeFolders(folder)) return false;
    std::lock_guard<std::mutex> guard(settingsMutex);
    FolderLock lock(folder);
    std::vector<std::pair<std::string, std::string>> entries;
    if (readStore(path, entries) == Stored::unreadable) return false;
    bool found = false;
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = value;
            found = true;
        }
    }
    if (!found) entries.emplace_back(key, value);
    std::string text;
    for (auto& [k, v] : entries) text += k + "=" + v + "\n";
    if (writeFileAtomically(path, text.data(), text.size())) return true;
    // A link the user put there is not replaced; nor is anything else.
    if (!isReplaceableFile(path)) tellOnce(path, "is a link or special file");
    return false;
}

} // namespace os
