// What a drawing context does the same on every back end: its state, and
// reading its pixels back through the back end's raw image.
#include "platform/gui/cdrawcontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gui/cbitmap.h"

namespace {

uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (channel((p >> 16) & 255) << 16) | (channel((p >> 8) & 255) << 8) | channel(p & 255);
}

uint32_t straightPixel(const uint8_t* data, int stride, int x, int y) {
    uint32_t p;
    std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    return unpremultiply(p);
}

} // namespace

CCoord CDrawContext::pixelsFor(CCoord units, double scale) {
    if (units <= 0) return 0;
    // A hair below whole numbers still counts as them: 434 * 1.5 is no 652.
    return CCoord(std::ceil(double(units) * scale - 1e-6));
}

CRect CDrawContext::toPixels(const CRect& rect) const {
    CRect pixels(CCoord(std::floor(rect.left * scale + 1e-6)), CCoord(std::floor(rect.top * scale + 1e-6)),
                 pixelsFor(rect.right, scale), pixelsFor(rect.bottom, scale));
    pixels.bound(CRect(0, 0, pixelWidth, pixelHeight));
    return pixels;
}

void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = clip;
    clipRect.bound(CRect(0, 0, width, height));
    applyClip();
}

void CDrawContext::resetClipRect() { setClipRect(CRect(0, 0, width, height)); }

void CDrawContext::setFont(CFontRef newFont, CCoord size, int style) {
    font = newFont ? newFont : kSystemFont;
    fontSize = size > 0 ? size : font->getSize();
    fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::lineTo(const CPoint& point) {
    drawLine(penPosition, point);
    penPosition = point;
}

uint32_t CDrawContext::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth || y >= pixelHeight) return 0;
    int stride = 0;
    const uint8_t* data = rawPixels(stride);
    return straightPixel(data, stride, x, y);
}

CBitmap* CDrawContext::copyToBitmap() const {
    auto* bitmap = new CBitmap(pixelWidth, pixelHeight);
    uint32_t* out = bitmap->pixels();
    int stride = 0;
    const uint8_t* data = rawPixels(stride);
    for (int y = 0; y < pixelHeight; y++)
        for (int x = 0; x < pixelWidth; x++)
            out[size_t(y) * size_t(pixelWidth) + size_t(x)] = straightPixel(data, stride, x, y);
    return bitmap;
}
