#pragma once
// Pictures of the instrument's editor: every skin of a bundle drawn
// offscreen, one PNG file per skin.
#include <string>
#include <vector>

namespace snapshot {

struct SnapshotReport {
    std::vector<std::string> written;   // the PNG files, in skin order
    std::vector<std::string> messages;  // "skin: caption: text" of every message box shown
};

// Opens the editor on an offscreen frame once per skin of `bundleFolder`
// and writes <outFolder>/<skin>.png, and the same at scales 1.5 and 2 as
// <skin>@1.5x.png and <skin>@2x.png. The user's own settings and data folder
// are left alone: the run keeps both in a private folder. False with a
// reason when the bundle cannot be used or a picture cannot be made.
bool renderSkinSnapshots(const std::string& bundleFolder, const std::string& outFolder, SnapshotReport& report,
                         std::string& error);

} // namespace snapshot
