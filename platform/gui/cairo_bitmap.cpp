// A bitmap's premultiplied copies for cairo, rebuilt when its pixels change,
// and the bitmap's drawing operations.
#include <cairo.h>

#include "platform/gui/bitmap_surfaces.h"
#include "platform/gui/cairo_surface.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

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

namespace {

uint32_t premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((p >> 16) & 255) << 16) | (channel((p >> 8) & 255) << 8) | channel(p & 255);
}

cairo_surface_t* makeSurface(const CBitmap& bitmap, bool keyed) {
    const int w = bitmap.getWidth(), h = bitmap.getHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t key = toArgb(bitmap.getTransparentColor());
    const uint32_t* in = bitmap.pixels();
    for (int y = 0; y < h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; x++) {
            const uint32_t p = in[size_t(y) * size_t(w) + size_t(x)];
            row[x] = (keyed && p == key) ? 0u : premultiply(p);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* surfaceFor(const CBitmap& bitmap, bool keyed) {
    BitmapSurfaces* s = bitmap.surfaces();
    if (!s) {
        s = new BitmapSurfaces;
        bitmap.setSurfaces(s);
    }
    cairo_surface_t*& surface = keyed ? s->keyed : s->plain;
    uint32_t& version = keyed ? s->keyedVersion : s->plainVersion;
    if (surface && version != bitmap.getVersion()) {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    if (!surface) {
        surface = makeSurface(bitmap, keyed);
        version = bitmap.getVersion();
    }
    return surface;
}

void paint(const CBitmap& bitmap, CDrawContext* context, const CRect& rect, const CPoint& offset, bool keyed,
           double alpha) {
    if (!context || !bitmap.isLoaded() || rect.isEmpty()) return;
    cairo_t* cr = context->native()->cr;
    cairo_surface_t* surface = surfaceFor(bitmap, keyed);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, rect.left - offset.h, rect.top - offset.v);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    if (alpha >= 1.0) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    paint(*this, context, rect, offset, false, 1.0);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    paint(*this, context, rect, offset, transparentColorSet, 1.0);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) {
    paint(*this, context, rect, offset, transparentColorSet, alpha / 255.0);
}
