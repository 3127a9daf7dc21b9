#pragma once
// The per-user settings store: a small "key=value" file under the config
// folder, replaced atomically on every write.
#include <string>

namespace os {

// <config base>/Pellorant/Aurivelle/settings
std::string settingsPath();
// Tests keep their settings elsewhere; an empty path restores the real one.
void overrideSettingsPath(const std::string& path);

// False when the key is absent or the store cannot be read.
bool readSetting(const std::string& key, std::string& value);
// Keeps every other key. False when the value was not stored; a settings
// file that is there but cannot be read whole (or a link or special file at
// its place) is left as it is, and the user is told once on stderr.
bool writeSetting(const std::string& key, const std::string& value);

} // namespace os
