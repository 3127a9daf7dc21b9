#include "platform/os/settings.h"

#include "platform/os/files.h"

#include <mutex>
#include <string>
#include <vector>

namespace os {
namespace {

std::mutex settingsMutex;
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
    std::vector<uint8_t> bytes;
    if (path.empty() || !readFile(path, bytes)) return false;
    for (auto& [k, v] : parse(bytes)) {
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
    if (path.empty() || !makeFolders(folderOf(path))) return false;
    std::lock_guard<std::mutex> guard(settingsMutex);
    std::vector<uint8_t> bytes;
    readFile(path, bytes);
    auto entries = parse(bytes);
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
    return writeFileAtomically(path, text.data(), text.size());
}

} // namespace os
