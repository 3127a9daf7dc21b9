#pragma once
// A control that shows its value as text, with the kit's colours, font,
// alignment and frame styles.
#include "platform/gui/ccontrol.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cfont.h"

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, const long style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void setFont(CFontRef font);
    CFontRef getFont() const { return fontID; }
    void setFontColor(const CColor& color) { fontColor = color; setDirty(); }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; setDirty(); }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color) { frameColor = color; setDirty(); }
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& color) { shadowColor = color; setDirty(); }
    CColor getShadowColor() const { return shadowColor; }
    void setHoriAlign(int align) { horiTxtAlign = CHoriTxtAlign(align); setDirty(); }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setStyle(long val) { style = val; setDirty(); }
    long getStyle() const { return style; }
    // Text drawn over a filled box when false.
    void setTextTransparency(bool val) { bTextTransparencyEnabled = val; }
    bool getTextTransparency() const { return bTextTransparencyEnabled; }

    // Turns the value into the text shown (at most 255 characters);
    // without one the value is printed with "%2.2f".
    using StringConvert = void (*)(float value, char* string);
    using StringConvertWithData = void (*)(float value, char* string, void* userData);
    void setStringConvert(StringConvert convert);
    void setStringConvert(StringConvertWithData convert, void* userData);

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CParamDisplay"; }
    CView* newCopy() const override { return new CParamDisplay(*this); }

protected:
    // Background (bitmap, or the back colour with its frame), 3D edges and
    // the text in the display's font, colours and alignment.
    virtual void drawText(CDrawContext* context, const char* string, CBitmap* newBack = nullptr);
    // The value as text, by the convert function in use.
    void valueToString(float value, char* string) const;

    StringConvert stringConvert = nullptr;
    StringConvertWithData stringConvert2 = nullptr;
    void* userData = nullptr;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    long style;
    CFontRef fontID;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    bool bTextTransparencyEnabled = true;
};
