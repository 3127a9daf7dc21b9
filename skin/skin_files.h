#pragma once
// Files inside a skin folder by the names the skin gives them. Skins made on
// systems whose file names ignore case name `Knob.PNG` for `knob.png`, and
// may separate folders with '\'; a name that matches no entry exactly is
// matched level by level without regard to ASCII case, inside the folder only.
#include <string>
#include <string_view>

// The path of `relative` inside `folder` (ending with '/'): as written when
// it exists, else the entries that differ from it only in case. Empty when
// neither exists, or when `relative` would lead out of the folder.
std::string findInFolder(const std::string& folder, std::string_view relative);

// The entry of `folder` named `name` (or differing from it only in case)
// that is itself a folder; empty when there is none.
std::string findSubfolder(const std::string& folder, std::string_view name);
