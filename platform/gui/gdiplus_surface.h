#pragma once
// Inside the kit only: the GDI+ objects behind a drawing context and a font.
// The image is a top-down DIB section of premultiplied 32-bit pixels, which
// GDI+ draws into and the window code copies to the screen as it is.
#include <string>

#include "platform/gui/gdiplus_session.h"

struct DrawSurface {
    GdiplusUser gdiplus;
    HBITMAP dib = nullptr;
    uint8_t* bits = nullptr;
    int stride = 0;
    Gdiplus::Bitmap* bitmap = nullptr;
    Gdiplus::Graphics* graphics = nullptr;
};

struct PlatformFont {
    std::wstring family;
    int style = 0;  // Gdiplus::FontStyle bits for bold and italic
    bool underline = false;
    bool strikethrough = false;
};
