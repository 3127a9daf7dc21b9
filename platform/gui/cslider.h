#pragma once
// A handle bitmap that slides over a background along one axis.
#include "platform/gui/ccontrol.h"

class CSlider : public CControl {
public:
    // The handle's leading edge runs from iMinPos to iMaxPos (frame
    // coordinates along the slider's axis); offset is where in the background
    // bitmap drawing starts. Styles: kHorizontal or kVertical, with kLeft or
    // kTop (value 0 at the start) or kRight or kBottom (value 0 at the end).
    CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos, CBitmap* handle,
            CBitmap* background, const CPoint& offset = CPoint(0, 0), const long style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& keyCode) override;

    // Where the handle sits across the axis, relative to the slider.
    void setOffsetHandle(const CPoint& val) { offsetHandle = val; setDirty(); }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    virtual void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return pHandle; }
    void setDrawTransparentHandle(bool val) { bDrawTransparentEnabled = val; }
    // A click off the handle moves it there (true), or is ignored (false).
    void setFreeClick(bool val) { bFreeClick = val; }
    bool getFreeClick() const { return bFreeClick; }
    // Shift-drags move the value this many times more slowly.
    void setZoomFactor(float val) { zoomFactor = val; }
    float getZoomFactor() const { return zoomFactor; }
    long getStyle() const { return style; }
    // The handle's rectangle at the current value.
    CRect getHandleRect() const;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CSlider"; }
    CView* newCopy() const override { return new CSlider(*this); }

private:
    bool horizontal() const { return (style & kHorizontal) != 0; }
    // The drawn position along the axis, 0 at the start.
    float positionOf(float v) const { return (style & (kLeft | kTop)) ? v : 1.0f - v; }
    float valueFromPoint(const CPoint& where) const;

    CBitmap* pHandle;
    long style;
    CPoint offsetHandle;
    CCoord widthOfSlider;
    CCoord heightOfSlider;
    CCoord minPos;       // start of the handle's travel, from the slider's edge
    CCoord rangeHandle;  // length of the travel
    CCoord delta = 0;    // mouse position that maps to value 0
    float zoomFactor = 10.0f;
    float oldVal = 0.0f;
    long oldButton = 0;
    bool bFreeClick = true;
    bool bDrawTransparentEnabled = true;
};
