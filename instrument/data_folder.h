#pragma once
#include <string>

// The folder the user chose in the editor's data-folder prompt when it still
// exists, else the per-user data folder "<data base>/Pellorant Data/Aurivelle/",
// created on demand. False when the base folder is unknown or a level cannot
// be made.
bool resolveDataFolder(std::string& path);
