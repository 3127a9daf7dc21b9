// Drawing context on GDI+, drawing into a DIB section. Coordinates follow
// the Linux kit: pixel (x, y) covers the square from (x, y) to (x + 1, y + 1)
// (GDI+'s half-pixel offset), so the same calls cover the same pixels.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/gdiplus_surface.h"
#include "platform/gui/platform_font.h"

namespace {

Gdiplus::Color gdiColor(const CColor& c) { return Gdiplus::Color(c.alpha, c.red, c.green, c.blue); }

Gdiplus::RectF gdiRect(double left, double top, double w, double h) {
    return Gdiplus::RectF(Gdiplus::REAL(left), Gdiplus::REAL(top), Gdiplus::REAL(w), Gdiplus::REAL(h));
}

// The pixel format and encoder GDI+ writes PNG files with.
bool pngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::string storage(bytes, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; i++) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), result.data(), length);
    return result;
}

} // namespace

CDrawContext::CDrawContext(CCoord w, CCoord h, double s)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), scale(std::isfinite(s) && s > 0 ? s : 1.0),
      pixelWidth(pixelsFor(width, scale)), pixelHeight(pixelsFor(height, scale)), surface(new DrawSurface),
      clipRect(0, 0, width, height), font(kSystemFont), fontSize(kSystemFont->getSize()),
      fontStyle(kSystemFont->getStyle()) {
    // An empty image still gets one pixel of memory, so that every call has something to draw on.
    const int w1 = pixelWidth > 0 ? pixelWidth : 1, h1 = pixelHeight > 0 ? pixelHeight : 1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w1;
    info.bmiHeader.biHeight = -h1;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface->dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    surface->stride = w1 * 4;
    if (!surface->dib || !bits) {
        // Out of GDI objects: a plain buffer still lets drawing go on offscreen.
        surface->dib = nullptr;
        bits = new uint8_t[size_t(surface->stride) * size_t(h1)];
    }
    surface->bits = static_cast<uint8_t*>(bits);
    std::memset(surface->bits, 0, size_t(surface->stride) * size_t(h1));
    surface->bitmap = new Gdiplus::Bitmap(w1, h1, surface->stride, PixelFormat32bppPARGB, surface->bits);
    surface->graphics = new Gdiplus::Graphics(surface->bitmap);
    surface->graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    surface->graphics->SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
    surface->graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // Whole pixels at scale 1; a smooth filter once a pixel spans more than one.
    surface->graphics->SetInterpolationMode(scale == 1.0 ? Gdiplus::InterpolationModeNearestNeighbor
                                                         : Gdiplus::InterpolationModeHighQualityBilinear);
    if (scale != 1.0) surface->graphics->ScaleTransform(Gdiplus::REAL(scale), Gdiplus::REAL(scale));
    applyClip();
}

CDrawContext::~CDrawContext() {
    delete surface->graphics;
    delete surface->bitmap;
    if (surface->dib) DeleteObject(surface->dib);
    else delete[] surface->bits;
    delete surface;
}

void CDrawContext::applyClip() {
    surface->graphics->SetClip(gdiRect(clipRect.left, clipRect.top, clipRect.width(), clipRect.height()));
}

void CDrawContext::setSourceColor(const CColor&) {
    // GDI+ takes its colour with each brush and pen.
}

void CDrawContext::strokeCurrentPath() {
    // GDI+ strokes each shape as it is drawn.
}

namespace {

Gdiplus::SmoothingMode smoothing(CDrawMode mode) {
    return mode == kAntialias ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone;
}

// A pen as the Linux kit strokes: square caps, one-on one-off dashes.
void preparePen(Gdiplus::Pen& pen, CLineStyle style) {
    pen.SetStartCap(Gdiplus::LineCapSquare);
    pen.SetEndCap(Gdiplus::LineCapSquare);
    pen.SetLineJoin(Gdiplus::LineJoinMiter);
    if (style == kLineOnOffDash) {
        const Gdiplus::REAL dash[] = {1.0f, 1.0f};
        pen.SetDashPattern(dash, 2);
    }
}

// Where a pen of that width strokes so that it covers the shape's inside edge.
Gdiplus::RectF insideOutline(const CRect& rect, CCoord width) {
    const double inset = width / 2.0;
    return gdiRect(rect.left + inset, rect.top + inset, std::max(0.0, rect.width() - 2 * inset),
                   std::max(0.0, rect.height() - 2 * inset));
}

} // namespace

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    Gdiplus::Graphics& g = *surface->graphics;
    // Pixel centres, so a one-pixel line covers whole pixels.
    const Gdiplus::REAL half = (lineWidth % 2) ? 0.5f : 0.0f;
    Gdiplus::Pen pen(gdiColor(frameColor), Gdiplus::REAL(lineWidth));
    preparePen(pen, lineStyle);
    g.SetSmoothingMode(smoothing(drawMode));
    g.DrawLine(&pen, Gdiplus::REAL(from.h) + half, Gdiplus::REAL(from.v) + half, Gdiplus::REAL(to.h) + half,
               Gdiplus::REAL(to.v) + half);
}

void CDrawContext::drawPolygon(const CPoint* points, int count, CDrawStyle style) {
    if (!points || count < 2) return;
    Gdiplus::Graphics& g = *surface->graphics;
    const Gdiplus::REAL half = (lineWidth % 2) ? 0.5f : 0.0f;
    auto path = [&](Gdiplus::REAL shift) {
        std::vector<Gdiplus::PointF> p;
        p.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) p[size_t(i)] = Gdiplus::PointF(Gdiplus::REAL(points[i].h) + shift, Gdiplus::REAL(points[i].v) + shift);
        return p;
    };
    g.SetSmoothingMode(smoothing(drawMode));
    if (style != kDrawStroked) {
        Gdiplus::SolidBrush brush(gdiColor(fillColor));
        auto p = path(0.0f);
        g.FillPolygon(&brush, p.data(), count, Gdiplus::FillModeWinding);
    }
    if (style != kDrawFilled) {
        Gdiplus::Pen pen(gdiColor(frameColor), Gdiplus::REAL(lineWidth));
        preparePen(pen, lineStyle);
        auto p = path(half);
        g.DrawLines(&pen, p.data(), count);
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    if (rect.isEmpty()) return;
    Gdiplus::Graphics& g = *surface->graphics;
    if (style != kDrawStroked) {
        g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        Gdiplus::SolidBrush brush(gdiColor(fillColor));
        g.FillRectangle(&brush, gdiRect(rect.left, rect.top, rect.width(), rect.height()));
    }
    if (style != kDrawFilled) {
        // The outline runs along the inside edge pixels of the rectangle.
        Gdiplus::Pen pen(gdiColor(frameColor), Gdiplus::REAL(lineWidth));
        preparePen(pen, lineStyle);
        g.SetSmoothingMode(smoothing(drawMode));
        g.DrawRectangle(&pen, insideOutline(rect, lineWidth));
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    if (rect.isEmpty()) return;
    Gdiplus::Graphics& g = *surface->graphics;
    g.SetSmoothingMode(smoothing(drawMode));
    if (style != kDrawStroked) {
        Gdiplus::SolidBrush brush(gdiColor(fillColor));
        g.FillEllipse(&brush, gdiRect(rect.left, rect.top, rect.width(), rect.height()));
    }
    if (style != kDrawFilled) {
        Gdiplus::Pen pen(gdiColor(frameColor), Gdiplus::REAL(lineWidth));
        preparePen(pen, lineStyle);
        g.DrawEllipse(&pen, insideOutline(rect, lineWidth));
    }
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
    Gdiplus::Graphics& g = *surface->graphics;
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::SolidBrush brush(gdiColor(color));
    g.FillRectangle(&brush, gdiRect(point.h, point.v, 1, 1));
}

namespace {

// The GDI+ font of a context's font object, size (pixels) and style.
struct TextFont {
    TextFont(CFontRef font, CCoord size, int style)
        : face(style != font->getStyle() ? createPlatformFont(font->getName().c_str(), style) : font->getPlatformFont()),
          family(face->family.c_str()),
          gdiFont(&family, Gdiplus::REAL(size), face->style, Gdiplus::UnitPixel) {
        if (family.GetLastStatus() != Gdiplus::Ok) {
            // A family the system lacks falls back to its sans-serif face.
            fallback = Gdiplus::FontFamily::GenericSansSerif()->Clone();
        }
        const Gdiplus::FontFamily& used = fallback ? *fallback : family;
        const double em = used.GetEmHeight(face->style);
        ascent = em > 0 ? size * used.GetCellAscent(face->style) / em : size;
        descent = em > 0 ? size * used.GetCellDescent(face->style) / em : 0;
        if (fallback) usedFont = new Gdiplus::Font(fallback, Gdiplus::REAL(size), face->style, Gdiplus::UnitPixel);
    }
    ~TextFont() {
        delete usedFont;
        delete fallback;
    }
    Gdiplus::Font* get() { return usedFont ? usedFont : &gdiFont; }

    PlatformFont* face;
    Gdiplus::FontFamily family;
    Gdiplus::Font gdiFont;
    Gdiplus::FontFamily* fallback = nullptr;
    Gdiplus::Font* usedFont = nullptr;
    double ascent = 0;
    double descent = 0;
};

double advanceOf(Gdiplus::Graphics& g, TextFont& font, const std::wstring& text) {
    Gdiplus::RectF bounds;
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    g.MeasureString(text.c_str(), int(text.size()), font.get(), Gdiplus::PointF(0, 0), &format, &bounds);
    return bounds.Width;
}

} // namespace

CCoord CDrawContext::getStringWidth(const char* string) {
    if (!string || !*string) return 0;
    TextFont text(font, fontSize, fontStyle);
    return CCoord(std::lround(advanceOf(*surface->graphics, text, wide(string))));
}

void CDrawContext::drawString(const char* string, const CRect& rect, bool opaque, CHoriTxtAlign hAlign) {
    if (rect.isEmpty()) return;
    if (opaque) drawRect(rect, kDrawFilled);
    if (!string || !*string) return;
    Gdiplus::Graphics& g = *surface->graphics;
    Gdiplus::Region outer;
    g.GetClip(&outer);
    g.IntersectClip(gdiRect(rect.left, rect.top, rect.width(), rect.height()));

    TextFont text(font, fontSize, fontStyle);
    const std::wstring line = wide(string);
    const double advance = advanceOf(g, text, line);
    double x = rect.left;
    if (hAlign == kCenterText) x = rect.left + std::floor((rect.width() - advance) / 2);
    else if (hAlign == kRightText) x = rect.right - std::ceil(advance);
    const double lineHeight = text.ascent + text.descent;
    const double baseline = std::round(rect.top + (rect.height() - lineHeight) / 2 + text.ascent);

    Gdiplus::SolidBrush brush(gdiColor(fontColor));
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
    g.DrawString(line.c_str(), int(line.size()), text.get(),
                 Gdiplus::PointF(Gdiplus::REAL(x), Gdiplus::REAL(baseline - text.ascent)), &format, &brush);
    if (text.face->underline || text.face->strikethrough) {
        const double y = text.face->underline ? baseline + 1.5 : std::round(baseline - text.ascent / 3) + 0.5;
        Gdiplus::Pen pen(gdiColor(fontColor), 1.0f);
        g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        g.DrawLine(&pen, Gdiplus::REAL(x), Gdiplus::REAL(y), Gdiplus::REAL(x + advance), Gdiplus::REAL(y));
    }
    g.SetClip(&outer);
}

bool CDrawContext::writePng(const std::string& path) const {
    if (pixelWidth == 0 || pixelHeight == 0) return false;
    surface->graphics->Flush(Gdiplus::FlushIntentionSync);
    CLSID png;
    if (!pngEncoder(png)) return false;
    return surface->bitmap->Save(wide(path).c_str(), &png, nullptr) == Gdiplus::Ok;
}

const uint8_t* CDrawContext::rawPixels(int& stride) const {
    surface->graphics->Flush(Gdiplus::FlushIntentionSync);
    stride = surface->stride;
    return surface->bits;
}
