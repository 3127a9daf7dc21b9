#include "skin/skin_colour.h"

#include <cstdio>

bool parseSkinColour(const std::string& text, CColor& colour) {
    unsigned int value = 0;
    if (std::sscanf(text.c_str(), "%X", &value) != 1) return false;
    colour = MakeCColor(static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                        static_cast<uint8_t>(value & 0xFF), 255);
    return true;
}
