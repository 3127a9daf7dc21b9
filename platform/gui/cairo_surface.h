#pragma once
// Inside the kit only: the cairo objects behind a drawing context and a font.
#include <cairo.h>

struct DrawSurface {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

struct PlatformFont {
    cairo_font_face_t* face = nullptr;
    bool underline = false;
    bool strikethrough = false;
};
