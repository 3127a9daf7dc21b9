/*
 * Shows its own fixed-size copy of the text it is given, marked dirty only when that copy changes.
 */
#include "skin/cdisplay.h"

#include <cstring>

CDisplay::CDisplay(const CRect& rect, CBitmap* background, const long style) : CParamDisplay(rect, background, style) {
    std::strcpy(text, kDisplayInitialText);
}

void CDisplay::setText(const char* newText) {
    if (!newText) newText = "";
    if (std::strncmp(text, newText, kDisplayTextLength) == 0) return;
    std::strncpy(text, newText, kDisplayTextLength);
    // strncpy writes no terminator when the text fills all 255 characters.
    text[kDisplayTextLength] = '\0';
    setDirty(true);
}

void CDisplay::draw(CDrawContext* context) { drawText(context, text); }

bool CDisplay::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CDisplay") == 0) || CParamDisplay::isTypeOf(name);
}
