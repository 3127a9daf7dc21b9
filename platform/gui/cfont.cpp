#include "platform/gui/cfont.h"

#include "platform/gui/platform_font.h"

CFontDesc::CFontDesc(const char* n, int s, int st) : name(n ? n : ""), size(s), style(st) {}

CFontDesc::CFontDesc(const CFontDesc& other)
    : CReferenceCounter(other), name(other.name), size(other.size), style(other.style) {}

CFontDesc::~CFontDesc() { freePlatformFont(); }

void CFontDesc::setStyle(int newStyle) {
    style = newStyle;
    freePlatformFont();
}

PlatformFont* CFontDesc::getPlatformFont() const {
    if (!platformFont) platformFont = createPlatformFont(name.c_str(), style);
    return platformFont;
}

void CFontDesc::freePlatformFont() {
    releasePlatformFont(platformFont);
    platformFont = nullptr;
}

namespace {
// Never released: views keep pointers to them until the process ends.
CFontDesc systemFont("Arial", 12);
CFontDesc normalFontVeryBig("Arial", 18);
CFontDesc normalFontBig("Arial", 14);
CFontDesc normalFont("Arial", 12);
CFontDesc normalFontSmall("Arial", 11);
CFontDesc normalFontSmaller("Arial", 10);
CFontDesc normalFontVerySmall("Arial", 9);
CFontDesc symbolFont("Symbol", 12);
} // namespace

CFontRef const kSystemFont = &systemFont;
CFontRef const kNormalFontVeryBig = &normalFontVeryBig;
CFontRef const kNormalFontBig = &normalFontBig;
CFontRef const kNormalFont = &normalFont;
CFontRef const kNormalFontSmall = &normalFontSmall;
CFontRef const kNormalFontSmaller = &normalFontSmaller;
CFontRef const kNormalFontVerySmall = &normalFontVerySmall;
CFontRef const kSymbolFont = &symbolFont;
