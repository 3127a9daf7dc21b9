// Bitmaps on Windows: files decoded by GDI+ (GdipCreateBitmapFromFile, with
// the path in the ANSI code page), kept as straight ARGB pixels, and drawn
// through a cached premultiplied GDI+ image.
#include <shlwapi.h>

#include "platform/gui/bitmap_surfaces.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/gdiplus_surface.h"

// The cached drawing images of one bitmap, built on first use by imageFor. The GDI+ images work
// directly on the pixel vectors beside them, so a vector must not be resized or freed while its
// image exists. Each version records the state of the bitmap that its image was made from.
struct BitmapSurfaces {
    GdiplusUser gdiplus;
    Gdiplus::Bitmap* plain = nullptr;
    Gdiplus::Bitmap* keyed = nullptr;  // without the transparent colour
    std::vector<uint32_t> plainPixels;
    std::vector<uint32_t> keyedPixels;
    uint32_t plainVersion = 0;
    uint32_t keyedVersion = 0;
};

void releaseBitmapSurfaces(BitmapSurfaces* surfaces) {
    if (!surfaces) return;
    // The images go first, while the pixel vectors they use and the GDI+ user member still exist;
    // deleting the struct then ends those.
    delete surfaces->plain;
    delete surfaces->keyed;
    delete surfaces;
}

CBitmap::CBitmap(CCoord w, CCoord h) { resize(w, h); }

CBitmap::~CBitmap() { releaseBitmapSurfaces(cache); }

void CBitmap::resize(CCoord w, CCoord h) {
    // One bad side empties the whole bitmap, so 10 by 0 becomes 0 by 0 and the sizes always agree
    // with the pixel count.
    if (w <= 0 || h <= 0) w = h = 0;
    width = w;
    height = h;
    data.assign(size_t(w) * size_t(h), 0u);
    // Every change to the pixels or the transparent colour raises the version, which is how
    // imageFor notices a stale image.
    version++;
}

namespace {

// Copies a decoded GDI+ image into straight ARGB words.
bool takePixels(Gdiplus::Bitmap& image, std::vector<uint32_t>& out, int& w, int& h) {
    // A GDI+ constructor cannot return an error, so a failed decode shows up only in this status.
    if (image.GetLastStatus() != Gdiplus::Ok) return false;
    w = int(image.GetWidth());
    h = int(image.GetHeight());
    if (w <= 0 || h <= 0) return false;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData locked{};
    // Asking for 32 bit ARGB makes GDI+ convert whatever format the file had.
    if (image.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) != Gdiplus::Ok) return false;
    out.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++) {
        // Stride is in bytes and may be negative or wider than the row, so each row is located by
        // signed byte arithmetic and copied on its own.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.Scan0) + ptrdiff_t(y) * locked.Stride);
        std::copy(row, row + w, out.begin() + ptrdiff_t(y) * w);
    }
    image.UnlockBits(&locked);
    return true;
}

std::wstring widePath(const std::string& path) {
    // With -1 as the input length the count includes the terminating zero: a plain five letter
    // name gives 6, and the last resize cuts the string back to 5.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, result.data(), length);
    result.resize(size_t(length - 1));
    return result;
}

} // namespace

bool CBitmap::loadFromFile(const std::string& path) {
    // Emptied first, so that a failed load leaves an empty bitmap and not the previous picture.
    resize(0, 0);
    GdiplusUser gdiplus;
    if (!gdiplus.ready() || path.empty()) return false;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    bool ok = false;
    {
        // GDI+ keeps the file open as long as the image lives; the inner scope closes it as soon
        // as the pixels are copied.
        Gdiplus::Bitmap image(widePath(path).c_str());
        ok = takePixels(image, pixels, w, h);
    }
    if (!ok) return false;
    // resize sets the dimensions and raises the version; the swap then puts in a vector of the
    // same length without another copy.
    resize(w, h);
    data.swap(pixels);
    return true;
}

bool CBitmap::loadFromMemory(const uint8_t* bytes, size_t size) {
    resize(0, 0);
    // The size is passed on as a 32 bit UINT, so larger inputs are refused before the cast could
    // shorten them.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
    GdiplusUser gdiplus;
    if (!gdiplus.ready()) return false;
    IStream* stream = SHCreateMemStream(bytes, UINT(size));
    if (!stream) return false;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    bool ok = false;
    {
        // The image reads from the stream, so the scope ends its life before the stream is
        // released.
        Gdiplus::Bitmap image(stream);
        ok = takePixels(image, pixels, w, h);
    }
    stream->Release();
    if (!ok) return false;
    resize(w, h);
    data.swap(pixels);
    return true;
}

uint32_t* CBitmap::pixels() {
    // Writes through the pointer cannot be seen, so handing it out counts as a change. Fetch it
    // again for writes after a draw, or the cached image stays as it was; resizing or loading
    // invalidates it.
    version++;
    return data.data();
}

uint32_t CBitmap::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return data[size_t(y) * size_t(width) + size_t(x)];
}

void CBitmap::setPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    data[size_t(y) * size_t(width) + size_t(x)] = argb;
    version++;
}

void CBitmap::setTransparentColor(const CColor& color) {
    transparentColor = color;
    transparentColorSet = true;
    version++;
}

namespace {

uint32_t premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // Adding 127 rounds the division: a channel of 255 at alpha 128 becomes 128, so 0x80FF0000
    // turns into 0x80800000.
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((p >> 16) & 255) << 16) | (channel((p >> 8) & 255) << 8) | channel(p & 255);
}

Gdiplus::Bitmap* makeImage(const CBitmap& bitmap, bool keyed, std::vector<uint32_t>& store) {
    const int w = bitmap.getWidth(), h = bitmap.getHeight();
    const uint32_t key = toArgb(bitmap.getTransparentColor());
    const uint32_t* in = bitmap.pixels();
    store.resize(size_t(w) * size_t(h));
    // The key is compared with the straight pixel, before premultiplying changes its channels, and
    // all 32 bits must match, alpha included.
    for (size_t i = 0; i < store.size(); i++) store[i] = (keyed && in[i] == key) ? 0u : premultiply(in[i]);
    return new Gdiplus::Bitmap(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(store.data()));
}

Gdiplus::Bitmap* imageFor(const CBitmap& bitmap, bool keyed) {
    BitmapSurfaces* s = bitmap.surfaces();
    if (!s) {
        s = new BitmapSurfaces;
        bitmap.setSurfaces(s);
    }
    // References pick the slot, so the code below serves both images and updates the right one in
    // place.
    Gdiplus::Bitmap*& image = keyed ? s->keyed : s->plain;
    uint32_t& version = keyed ? s->keyedVersion : s->plainVersion;
    if (image && version != bitmap.getVersion()) {
        // The stale image must go before makeImage refills the vector it points to.
        delete image;
        image = nullptr;
    }
    if (!image) {
        image = makeImage(bitmap, keyed, keyed ? s->keyedPixels : s->plainPixels);
        version = bitmap.getVersion();
    }
    return image;
}

// Shared by all the draw calls: shifts the whole image so that the pixel at offset lands on the
// rectangle's corner, and lets the clip cut away the rest.
void paint(const CBitmap& bitmap, CDrawContext* context, const CRect& rect, const CPoint& offset, bool keyed,
           uint8_t alpha) {
    if (!context || !bitmap.isLoaded() || rect.isEmpty()) return;
    Gdiplus::Graphics& g = *context->native()->graphics;
    Gdiplus::Bitmap* image = imageFor(bitmap, keyed);
    Gdiplus::Region outer;
    g.GetClip(&outer);
    // Intersecting keeps the clip the context already had; it is restored at the end for later
    // drawing.
    g.IntersectClip(Gdiplus::RectF(Gdiplus::REAL(rect.left), Gdiplus::REAL(rect.top), Gdiplus::REAL(rect.width()),
                                   Gdiplus::REAL(rect.height())));
    Gdiplus::ImageAttributes attributes;
    // Edge pixels stay whole instead of fading into the outside.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    if (alpha < 255) {
        // The fourth diagonal entry scales alpha alone, so 51 leaves a fifth of each pixel's own
        // opacity.
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
    }
    const int w = bitmap.getWidth(), h = bitmap.getHeight();
    // With a top of 10 and a vertical offset of 80 the image starts at -70, so its row 80 appears
    // at the top of the rectangle.
    g.DrawImage(image, Gdiplus::Rect(rect.left - offset.h, rect.top - offset.v, w, h), 0, 0, w, h, Gdiplus::UnitPixel,
                &attributes);
    g.SetClip(&outer);
}

} // namespace

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    // The transparent colour is ignored here, but the pixels' own alpha still blends.
    paint(*this, context, rect, offset, false, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    // Without a transparent colour set this uses the plain image, so no second copy is built.
    paint(*this, context, rect, offset, transparentColorSet, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) {
    paint(*this, context, rect, offset, transparentColorSet, alpha);
}
