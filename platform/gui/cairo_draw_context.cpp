// Drawing context on a cairo image surface.
#include <algorithm>
#include <cmath>

#include "platform/gui/cairo_surface.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/platform_font.h"

CDrawContext::CDrawContext(CCoord w, CCoord h, double s)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), scale(std::isfinite(s) && s > 0 ? s : 1.0),
      pixelWidth(pixelsFor(width, scale)), pixelHeight(pixelsFor(height, scale)), surface(new DrawSurface),
      clipRect(0, 0, width, height), font(kSystemFont), fontSize(kSystemFont->getSize()),
      fontStyle(kSystemFont->getStyle()) {
    surface->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    surface->cr = cairo_create(surface->surface);
    if (scale != 1.0) cairo_scale(surface->cr, scale, scale);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(surface->cr, options);
    cairo_font_options_destroy(options);
}

CDrawContext::~CDrawContext() {
    cairo_destroy(surface->cr);
    cairo_surface_destroy(surface->surface);
    delete surface;
}

void CDrawContext::applyClip() {
    cairo_t* cr = surface->cr;
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.width(), clipRect.height());
    cairo_clip(cr);
}

void CDrawContext::setSourceColor(const CColor& c) {
    cairo_set_source_rgba(surface->cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CDrawContext::strokeCurrentPath() {
    cairo_t* cr = surface->cr;
    cairo_set_antialias(cr, drawMode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    if (lineStyle == kLineOnOffDash) {
        const double dash[] = {double(lineWidth), double(lineWidth)};
        cairo_set_dash(cr, dash, 2, 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    setSourceColor(frameColor);
    cairo_stroke(cr);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    cairo_t* cr = surface->cr;
    // Pixel centres, so a one-pixel line covers whole pixels.
    const double half = (lineWidth % 2) ? 0.5 : 0.0;
    cairo_new_path(cr);
    cairo_move_to(cr, from.h + half, from.v + half);
    cairo_line_to(cr, to.h + half, to.v + half);
    strokeCurrentPath();
}

void CDrawContext::drawPolygon(const CPoint* points, int count, CDrawStyle style) {
    if (!points || count < 2) return;
    cairo_t* cr = surface->cr;
    const double half = (lineWidth % 2) ? 0.5 : 0.0;
    auto path = [&](double shift) {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].h + shift, points[0].v + shift);
        for (int i = 1; i < count; i++) cairo_line_to(cr, points[i].h + shift, points[i].v + shift);
    };
    if (style != kDrawStroked) {
        path(0.0);
        cairo_close_path(cr);
        cairo_set_antialias(cr, drawMode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        setSourceColor(fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        path(half);
        strokeCurrentPath();
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    if (rect.isEmpty()) return;
    cairo_t* cr = surface->cr;
    if (style != kDrawStroked) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        setSourceColor(fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        // The outline runs along the inside edge pixels of the rectangle.
        const double inset = lineWidth / 2.0;
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.left + inset, rect.top + inset,
                        std::max(0.0, rect.width() - 2 * inset), std::max(0.0, rect.height() - 2 * inset));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        strokeCurrentPath();
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    if (rect.isEmpty()) return;
    cairo_t* cr = surface->cr;
    auto path = [&](double inset) {
        const double w = std::max(0.0, rect.width() - 2 * inset);
        const double h = std::max(0.0, rect.height() - 2 * inset);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, rect.left + inset + w / 2, rect.top + inset + h / 2);
        cairo_scale(cr, w / 2 > 0 ? w / 2 : 0.001, h / 2 > 0 ? h / 2 : 0.001);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    if (style != kDrawStroked) {
        path(0.0);
        cairo_set_antialias(cr, drawMode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        setSourceColor(fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        path(lineWidth / 2.0);
        strokeCurrentPath();
    }
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
    cairo_t* cr = surface->cr;
    cairo_new_path(cr);
    cairo_rectangle(cr, point.h, point.v, 1, 1);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setSourceColor(color);
    cairo_fill(cr);
}

namespace {

// Selects the context's font into cairo; the returned font is released by
// the caller when it is not the font object's own.
PlatformFont* selectFont(cairo_t* cr, CFontRef font, CCoord size, int style, bool& temporary) {
    temporary = style != font->getStyle();
    PlatformFont* face = temporary ? createPlatformFont(font->getName().c_str(), style) : font->getPlatformFont();
    cairo_set_font_face(cr, face->face);
    cairo_set_font_size(cr, size);
    return face;
}

} // namespace

CCoord CDrawContext::getStringWidth(const char* string) {
    if (!string || !*string) return 0;
    cairo_t* cr = surface->cr;
    bool temporary = false;
    PlatformFont* face = selectFont(cr, font, fontSize, fontStyle, temporary);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, string, &extents);
    if (temporary) releasePlatformFont(face);
    return CCoord(std::lround(extents.x_advance));
}

void CDrawContext::drawString(const char* string, const CRect& rect, bool opaque, CHoriTxtAlign hAlign) {
    if (rect.isEmpty()) return;
    if (opaque) drawRect(rect, kDrawFilled);
    if (!string || !*string) return;
    cairo_t* cr = surface->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);

    bool temporary = false;
    PlatformFont* face = selectFont(cr, font, fontSize, fontStyle, temporary);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, string, &extents);

    double x = rect.left;
    if (hAlign == kCenterText) x = rect.left + std::floor((rect.width() - extents.x_advance) / 2);
    else if (hAlign == kRightText) x = rect.right - std::ceil(extents.x_advance);
    const double lineHeight = fontExtents.ascent + fontExtents.descent;
    const double baseline = std::round(rect.top + (rect.height() - lineHeight) / 2 + fontExtents.ascent);

    setSourceColor(fontColor);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, string);
    if (face->underline || face->strikethrough) {
        const double y = face->underline ? baseline + 1.5 : std::round(baseline - fontExtents.ascent / 3) + 0.5;
        cairo_new_path(cr);
        cairo_set_line_width(cr, 1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + extents.x_advance, y);
        cairo_stroke(cr);
    }
    if (temporary) releasePlatformFont(face);
    cairo_restore(cr);
}

bool CDrawContext::writePng(const std::string& path) const {
    if (pixelWidth == 0 || pixelHeight == 0) return false;
    cairo_surface_flush(surface->surface);
    return cairo_surface_write_to_png(surface->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

const uint8_t* CDrawContext::rawPixels(int& stride) const {
    cairo_surface_flush(surface->surface);
    stride = cairo_image_surface_get_stride(surface->surface);
    return cairo_image_surface_get_data(surface->surface);
}
