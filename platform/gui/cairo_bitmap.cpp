// Bitmaps on Linux: files decoded by stb_image, copies drawn as cairo image
// surfaces over the shared premultiplied pixels.
#include <cairo.h>

#include "platform/gui/bitmap_surfaces.h"
#include "platform/gui/cairo_surface.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/os/files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

struct BitmapImage {
    cairo_surface_t* surface = nullptr;
};

bool decodeImageFile(const std::string& path, DecodedImage& image) {
    std::vector<uint8_t> bytes;
    // decodeImage narrows the size to int and needs at least one byte, so both limits are checked
    // here.
    if (!os::readFile(path, bytes) || bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
    return decodeImage(bytes.data(), bytes.size(), image);
}

bool decodeImage(const uint8_t* bytes, size_t size, DecodedImage& image) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file stores; channels receives the file's own count
    // and is not used.
    stbi_uc* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (!rgba) return false;
    image.width = w;
    image.height = h;
    const size_t count = size_t(w) * size_t(h);
    image.pixels.resize(count);
    for (size_t i = 0; i < count; i++) {
        const stbi_uc* p = rgba + i * 4;
        // Bytes 10, 20, 30, FF in hex become the word FF102030. Alpha stays straight; nothing is
        // multiplied here.
        image.pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

BitmapImage* makeBitmapImage(uint32_t* pixels, int width, int height) {
    // Cairo's ARGB32 is the same premultiplied native-order word; its rows
    // need no padding beyond 4-byte alignment.
    auto* image = new BitmapImage;
    // The surface borrows the pixels without copying them, so the caller's buffer must stay in
    // place until releaseBitmapImage.
    image->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                         CAIRO_FORMAT_ARGB32, width, height, width * 4);
    return image;
}

void releaseBitmapImage(BitmapImage* image) {
    if (!image) return;
    cairo_surface_destroy(image->surface);
    delete image;
}

// The size goes unnamed because the cairo surface carries its own.
void drawBitmapImage(BitmapImage* image, int, int, CDrawContext& context, const CRect& rect, const CPoint& offset,
                     uint8_t alpha) {
    cairo_t* cr = context.native()->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    // Narrows the context's present clip rather than replacing it; cairo_restore brings the old
    // one back.
    cairo_clip(cr);
    // With rect.left 100 and offset.h 30 the image starts at x 70, so its column 30 lands on x
    // 100.
    cairo_set_source_surface(cr, image->surface, rect.left - offset.h, rect.top - offset.v);
    // Setting the source made a new pattern with default settings, so the filter and extend mode
    // have to be set after it on every draw. Nearest keeps pixels unblended, and no extension
    // leaves the area beyond the image untouched.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    if (alpha == 255) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
}
