#pragma once
// Colours in skins are hexadecimal RRGGBB, read as the C library's "%X"
// reads them (leading blanks and a 0x prefix allowed); always opaque.
#include "platform/gui/geometry.h"

#include <string>

// False, and the colour untouched, when the text holds no hexadecimal number.
bool parseSkinColour(const std::string& text, CColor& colour);
