#pragma once
// The editor's background: the backdrop, the logo, one panel per section
// with its title, the name over every control and a recessed well under
// every text display, all placed from the skin's own layout.
#include "tools/skinart/art_canvas.h"
#include "tools/skinart/art_theme.h"
#include "tools/skinart/skin_layout.h"

#include <map>
#include <memory>
#include <string>

struct BitmapSize {
    int width = 0, height = 0;
};
using BitmapSizes = std::map<std::string, BitmapSize>;  // by file name in lower case

// Fails (null, with `error` set) when the layout lacks WIDTH or HEIGHT.
std::unique_ptr<Canvas> drawBackground(const Theme& theme, const SkinLayout& layout, const BitmapSizes& sizes,
                                       std::string& error);

// The picture of the about pop-up.
std::unique_ptr<Canvas> drawAboutCard(const Theme& theme, int width, int height);
