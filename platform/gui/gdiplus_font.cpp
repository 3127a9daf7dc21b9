// Font faces for GDI+: a family name and a style, shared by the process.
#include <string>

#include "platform/gui/cfont.h"
#include "platform/gui/gdiplus_surface.h"
#include "platform/gui/platform_font.h"

namespace {

std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring result(size_t(length - 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), length);
    return result;
}

} // namespace

// A record of names and bits only: the faces hold no GDI+ object, so they
// do not keep GDI+ running.
PlatformFont* makePlatformFont(const char* family, int style) {
    auto* font = new PlatformFont;
    font->family = wide(family);
    font->style = ((style & kBoldFace) ? Gdiplus::FontStyleBold : 0) | ((style & kItalicFace) ? Gdiplus::FontStyleItalic : 0);
    font->underline = (style & kUnderlineFace) != 0;
    font->strikethrough = (style & kStrikethroughFace) != 0;
    return font;
}

void destroyPlatformFont(PlatformFont* font) { delete font; }

std::string matchedFontFamily(const char* name) {
    GdiplusUser gdiplus;
    if (!gdiplus.ready()) return std::string();
    Gdiplus::FontFamily family(wide(name ? name : "").c_str());
    if (family.GetLastStatus() != Gdiplus::Ok) return std::string();
    WCHAR found[LF_FACESIZE] = {};
    family.GetFamilyName(found);
    char narrow[LF_FACESIZE * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, found, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}
