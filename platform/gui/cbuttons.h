#pragma once
// Buttons drawn from a strip of two images stacked vertically.
#include "platform/gui/ccontrol.h"

// Toggles between 0 (top image) and 1 (bottom image) at each left click.
class COnOffButton : public CControl {
public:
    enum { kPreListenerUpdate = 0, kPostListenerUpdate = 1 };

    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = kPreListenerUpdate);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    long getStyle() const { return style; }

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "COnOffButton"; }
    CView* newCopy() const override { return new COnOffButton(*this); }

private:
    long style;
};

// Momentary: 1 (bottom image) while pressed with the pointer over it, back to
// 0 on release; the listener hears 1 and then 0.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // Images as high as the button.
    CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CKickButton"; }
    CView* newCopy() const override { return new CKickButton(*this); }

private:
    CCoord heightOfOneImage;
    float fEntryState = 0.0f;
};
