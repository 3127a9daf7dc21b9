#pragma once
// Drawing into an offscreen 32-bit image: colours, lines, rectangles,
// ellipses, bitmaps and text. Coordinates are whole units; a rectangle's
// right and bottom edges are exclusive, for filling and outlining alike.
// At a scale other than 1 a unit covers `scale` pixels of the image and
// everything is drawn at the image's own resolution, not blown up.
#include <cstdint>
#include <string>

#include "platform/gui/cfont.h"
#include "platform/gui/geometry.h"

enum CDrawMode {
    kCopyMode = 0,
    kOrMode,
    kXorMode,
    kAntialias,
};

enum CLineStyle {
    kLineSolid = 0,
    kLineOnOffDash,
};

enum CDrawStyle {
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CHoriTxtAlign {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

struct DrawSurface;

class CDrawContext {
public:
    // A transparent image of the given size in units, scale pixels a unit.
    CDrawContext(CCoord width, CCoord height, double scale = 1.0);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    double getScale() const { return scale; }
    // The image's own size in pixels.
    CCoord getPixelWidth() const { return pixelWidth; }
    CCoord getPixelHeight() const { return pixelHeight; }
    // The pixels a rectangle in units touches, inside the image.
    CRect toPixels(const CRect& rect) const;
    // The pixels a side of `units` takes at `scale`.
    static CCoord pixelsFor(CCoord units, double scale);

    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    void setLineWidth(CCoord w) { lineWidth = w < 1 ? 1 : w; }
    CCoord getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle s) { lineStyle = s; }
    CLineStyle getLineStyle() const { return lineStyle; }
    // kAntialias smooths lines and shapes; the other modes draw them aliased.
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }

    // Everything drawn lands inside the clip rectangle (initially the whole image).
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const { clip = clipRect; return clip; }
    void resetClipRect();

    // A size or style other than 0 / -1 overrides the font object's own.
    void setFont(CFontRef font, CCoord size = 0, int style = -1);
    CFontRef getFont() const { return font; }
    CCoord getFontSize() const { return fontSize; }
    int getFontStyle() const { return fontStyle; }

    void moveTo(const CPoint& point) { penPosition = point; }
    void lineTo(const CPoint& point);
    void drawLine(const CPoint& from, const CPoint& to);
    CPoint getPenPosition() const { return penPosition; }
    void drawPolygon(const CPoint* points, int count, CDrawStyle style = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }
    void drawPoint(const CPoint& point, const CColor& color);

    CCoord getStringWidth(const char* string);
    // One line of text, centred vertically in rect, clipped to it; opaque
    // fills rect with the fill colour first.
    void drawString(const char* string, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign hAlign = kCenterText);

    // Straight (not premultiplied) ARGB of the image's pixel (x, y), which
    // is the unit (x, y) at scale 1; 0 outside the image.
    uint32_t getPixel(int x, int y) const;
    // The image as a PNG file.
    bool writePng(const std::string& path) const;
    // Copies the image into a new bitmap (the caller forgets it).
    class CBitmap* copyToBitmap() const;
    // Premultiplied ARGB words in native byte order, `stride` bytes a row.
    const uint8_t* rawPixels(int& stride) const;

    DrawSurface* native() const { return surface; }

private:
    void applyClip();
    void setSourceColor(const CColor& color);
    void strokeCurrentPath();

    CCoord width;
    CCoord height;
    double scale;
    CCoord pixelWidth;
    CCoord pixelHeight;
    DrawSurface* surface;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    CCoord lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CDrawMode drawMode = kCopyMode;
    CRect clipRect;
    CFontRef font;
    CCoord fontSize;
    int fontStyle;
    CPoint penPosition;
};
