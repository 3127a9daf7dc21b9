#pragma once
// The data folder the user typed into the fallback prompt, kept in the
// settings store. Uses the settings store only, so the plug-in's own
// data-folder resolution may consult it.
#include <string>

inline constexpr const char* kDataFolderKey = "DataFolder";

// Keeps the typed path (surrounding blanks and quotes dropped); false when
// it is empty or cannot be stored.
bool storeDataFolderChoice(const std::string& typed);

// The stored folder, ending with '/', when it is an absolute path of an
// existing folder; false otherwise (nothing stored, or it has gone).
bool chosenDataFolder(std::string& path);
