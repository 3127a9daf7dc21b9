// A bitmap's premultiplied copies for cairo, rebuilt when its pixels change.
#include <cairo.h>

#include "platform/gui/bitmap_surfaces.h"
#include "platform/gui/cbitmap.h"

struct BitmapSurfaces {
    cairo_surface_t* plain = nullptr;
    cairo_surface_t* keyed = nullptr;  // without the transparent colour
    uint32_t plainVersion = 0;
    uint32_t keyedVersion = 0;
};

void releaseBitmapSurfaces(BitmapSurfaces* surfaces) {
    if (!surfaces) return;
    if (surfaces->plain) cairo_surface_destroy(surfaces->plain);
    if (surfaces->keyed) cairo_surface_destroy(surfaces->keyed);
    delete surfaces;
}
