// The per-user settings store: string values under HKEY_CURRENT_USER
// "Software\Pellorant\Aurivelle", one value per key ("SkinName", ...).
#include "platform/os/settings.h"

#include <windows.h>

#include <mutex>

namespace os {
namespace {

constexpr const char* kSettingsKey = "Software\\Pellorant\\Aurivelle";
// Tests keep their values in a key of their own below this one.
constexpr const char* kOverrideKey = "Software\\Pellorant\\Aurivelle\\Test stores\\";
constexpr DWORD kMaxValueBytes = 4096;

std::mutex settingsMutex;
// At namespace scope (see message_box.cpp).
std::string overridePath;
std::string& pathOverride() { return overridePath; }

// A registry key name may not hold a backslash; the override path keeps its
// other characters so that different paths stay different keys.
std::string keyOf(const std::string& overridePath) {
    if (overridePath.empty()) return kSettingsKey;
    std::string name = overridePath;
    for (char& c : name)
        if (c == '\\') c = '/';
    return kOverrideKey + name;
}

std::string currentKey() {
    std::lock_guard<std::mutex> guard(settingsMutex);
    return keyOf(pathOverride());
}

} // namespace

std::string settingsPath() { return "HKEY_CURRENT_USER\\" + currentKey(); }

void overrideSettingsPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(settingsMutex);
    pathOverride() = path;
}

bool readSetting(const std::string& key, std::string& value) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, currentKey().c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    char buffer[kMaxValueBytes + 1] = {};
    DWORD type = 0;
    DWORD size = kMaxValueBytes;
    const LONG result =
        RegQueryValueExA(handle, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The stored size may or may not count a terminator.
    buffer[size < kMaxValueBytes ? size : kMaxValueBytes] = '\0';
    value = buffer;
    return true;
}

bool writeSetting(const std::string& key, const std::string& value) {
    if (key.empty() || value.size() >= kMaxValueBytes) return false;
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, currentKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The length counts the terminating zero.
    const LONG result = RegSetValueExA(handle, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       DWORD(value.size() + 1));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

} // namespace os
