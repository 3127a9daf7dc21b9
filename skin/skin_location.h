#pragma once
// Skins are folders beside the plug-in module, each holding a skin.xml; the
// user's choice is kept in the settings store.
#include "skin/skin_context.h"

#include <string>
#include <string_view>

inline constexpr const char* kDefaultSkinName = "skin";
inline constexpr const char* kSkinChoiceKey = "SkinName";
inline constexpr const char* kSkinFileName = "skin.xml";
constexpr std::size_t kMaxSkinFolderName = 259;

// A single folder name: not empty, not "." or "..", no separators.
bool isPlainFolderName(std::string_view name);

// The chosen skin when it is a plain folder name whose skin.xml exists
// beside the module, else the default skin.
std::string readSkinChoice(const std::string& moduleFolder);

// Stores the choice for every later opening; false when it cannot be kept.
bool writeSkinChoice(const std::string& name);

// Appends each folder of `moduleFolder` that holds a skin.xml, in name
// order; returns how many were appended.
int listSkins(SkinNameList& names, const std::string& moduleFolder);
