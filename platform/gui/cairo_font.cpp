// Font faces through cairo's fontconfig lookup.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/gui/cfont.h"
#include "platform/gui/platform_font.h"
#include "platform/gui/cairo_surface.h"

PlatformFont* makePlatformFont(const char* family, int style) {
    auto* font = new PlatformFont;
    font->face = cairo_toy_font_face_create(family,
                                            (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                            (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    font->underline = (style & kUnderlineFace) != 0;
    font->strikethrough = (style & kStrikethroughFace) != 0;
    return font;
}

void destroyPlatformFont(PlatformFont* font) {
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

// fontconfig keeps the pointers inside its patterns and configuration as
// offsets, which the leak checker of address-sanitizer builds cannot follow:
// what it allocates looks lost while it is still in use. Weak, so that a
// program with suppressions of its own keeps them.
#if defined(__SANITIZE_ADDRESS__)
#define AURIVELLE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AURIVELLE_LEAK_CHECKED 1
#endif
#endif

#ifdef AURIVELLE_LEAK_CHECKED
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
