// Font faces through cairo's fontconfig lookup.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/gui/cfont.h"
#include "platform/gui/platform_font.h"
#include "platform/gui/cairo_surface.h"

PlatformFont* createPlatformFont(const char* family, int style) {
    auto* font = new PlatformFont;
    font->face = cairo_toy_font_face_create(family,
                                            (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                            (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    font->underline = (style & kUnderlineFace) != 0;
    font->strikethrough = (style & kStrikethroughFace) != 0;
    return font;
}

void releasePlatformFont(PlatformFont* font) {
    if (!font) return;
    cairo_font_face_destroy(font->face);
    delete font;
}

std::string matchedFontFamily(const char* name) {
    std::string family;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name ? name : ""));
    if (!pattern) return family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
            family = reinterpret_cast<const char*>(value);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}
