// Font faces for GDI+: a family name and a style, shared by the process.
#include <map>
#include <mutex>
#include <string>

#include "platform/gui/cfont.h"
#include "platform/gui/gdiplus_surface.h"
#include "platform/gui/platform_font.h"

namespace {

// One record per family and style, never released: font objects keep
// pointers to them until the process ends. They hold no GDI+ object, so they
// do not keep GDI+ running.
std::mutex cacheLock;
std::map<std::pair<std::string, int>, PlatformFont*>* cache = nullptr;

std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring result(size_t(length - 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), length);
    return result;
}

} // namespace

PlatformFont* createPlatformFont(const char* family, int style) {
    std::lock_guard<std::mutex> guard(cacheLock);
    if (!cache) cache = new std::map<std::pair<std::string, int>, PlatformFont*>;
    PlatformFont*& font = (*cache)[{family ? family : "", style}];
    if (font) return font;
    font = new PlatformFont;
    font->family = wide(family ? family : "");
    font->style = ((style & kBoldFace) ? Gdiplus::FontStyleBold : 0) | ((style & kItalicFace) ? Gdiplus::FontStyleItalic : 0);
    font->underline = (style & kUnderlineFace) != 0;
    font->strikethrough = (style & kStrikethroughFace) != 0;
    return font;
}

void releasePlatformFont(PlatformFont*) {
    // Records stay in the cache; a font object only lets go of its pointer.
}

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
