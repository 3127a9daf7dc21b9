#pragma once
// Skins are folders beside the plug-in module (or in the data folder the
// user named, when that holds skins), each holding a skin.xml; the user's
// choice is kept in the settings store. Folder and file names made on
// systems that ignore case are found whatever their case.
#include "skin/skin_context.h"

#include <string>
#include <string_view>

inline constexpr const char* kDefaultSkinName = "skin";
inline constexpr const char* kSkinChoiceKey = "SkinName";
inline constexpr const char* kSkinFileName = "skin.xml";
constexpr std::size_t kMaxSkinFolderName = 259;

// A single folder name: not empty, not "." or "..", no separators.
bool isPlainFolderName(std::string_view name);

// Where skins are looked for, ending with '/': the data folder the user
// named in the prompt when it holds at least one skin folder, else the
// module folder.
std::string skinHome();

// The folder name of the chosen skin when the choice is a plain folder name
// of `home` (letter case aside) holding a skin.xml, else the default skin's,
// else (a home without the default skin) the first skin in name order.
std::string readSkinChoice(const std::string& home);

// The skin description inside a skin folder (ending with '/'), whatever the
// letter case of its name.
std::string skinFileIn(const std::string& skinFolder);

// Stores the choice for every later opening; false when it cannot be kept.
bool writeSkinChoice(const std::string& name);

// Appends each folder of `home` that holds a skin.xml, in name order;
// returns how many were appended.
int listSkins(SkinNameList& names, const std::string& home);
