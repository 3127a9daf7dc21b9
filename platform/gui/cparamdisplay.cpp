#include "platform/gui/cparamdisplay.h"

#include <cstdio>
#include <cstring>

#include "platform/gui/cbitmap.h"

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* background, const long s)
    : CControl(rect, nullptr, 0, background), style(s), fontID(kNormalFont) {
    fontID->remember();
    bWantsFocus = false;
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), stringConvert(other.stringConvert), stringConvert2(other.stringConvert2),
      userData(other.userData), horiTxtAlign(other.horiTxtAlign), style(other.style), fontID(other.fontID),
      fontColor(other.fontColor), backColor(other.backColor), frameColor(other.frameColor),
      shadowColor(other.shadowColor), bTextTransparencyEnabled(other.bTextTransparencyEnabled) {
    fontID->remember();
}

CParamDisplay::~CParamDisplay() { fontID->forget(); }

void CParamDisplay::setFont(CFontRef font) {
    if (!font || font == fontID) return;
    font->remember();
    fontID->forget();
    fontID = font;
    setDirty();
}

void CParamDisplay::setStringConvert(StringConvert convert) {
    stringConvert = convert;
    stringConvert2 = nullptr;
}

void CParamDisplay::setStringConvert(StringConvertWithData convert, void* data) {
    stringConvert2 = convert;
    userData = data;
    stringConvert = nullptr;
}

void CParamDisplay::valueToString(float v, char* string) const {
    string[0] = 0;
    if (stringConvert2) stringConvert2(v, string, userData);
    else if (stringConvert) stringConvert(v, string);
    else std::snprintf(string, 256, "%2.2f", double(v));
    string[255] = 0;
}

void CParamDisplay::draw(CDrawContext* context) {
    char string[256];
    valueToString(getValue(), string);
    drawText(context, string);
}

void CParamDisplay::drawText(CDrawContext* context, const char* string, CBitmap* newBack) {
    setDirty(false);
    if (style & kNoDrawStyle) return;

    CBitmap* back = newBack ? newBack : pBackground;
    if (back) {
        if (bTransparencyEnabled) back->drawTransparent(context, size, backOffset);
        else back->draw(context, size, backOffset);
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backColor);
        context->fillRect(size);
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }

    if (style & (k3DIn | k3DOut)) {
        // Light and dark edges: top-left one colour, bottom-right the other.
        const CColor topLeft = (style & k3DIn) ? backColor : frameColor;
        const CColor bottomRight = (style & k3DIn) ? frameColor : backColor;
        const CCoord r = size.right - 1, b = size.bottom - 1;
        context->setLineWidth(1);
        context->setFrameColor(topLeft);
        context->drawLine(CPoint(size.left, b), CPoint(size.left, size.top));
        context->drawLine(CPoint(size.left, size.top), CPoint(r, size.top));
        context->setFrameColor(bottomRight);
        context->drawLine(CPoint(r, size.top + 1), CPoint(r, b));
        context->drawLine(CPoint(r, b), CPoint(size.left + 1, b));
    }

    if (!(style & kNoTextStyle) && string && *string) {
        context->setFont(fontID);
        if (style & kShadowText) {
            CRect shadow(size);
            shadow.offset(1, 1);
            context->setFontColor(shadowColor);
            context->drawString(string, shadow, false, horiTxtAlign);
        }
        context->setFontColor(fontColor);
        if (!bTextTransparencyEnabled) context->setFillColor(backColor);
        context->drawString(string, size, !bTextTransparencyEnabled, horiTxtAlign);
    }
}

bool CParamDisplay::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CParamDisplay") == 0) || CControl::isTypeOf(name);
}
