#pragma once
// Knobs: a handle turned over a background (CKnob), or one frame of a film
// strip chosen by the value (CAnimKnob).
#include "platform/gui/ccontrol.h"

class CKnob : public CControl {
public:
    // offset: where in the background bitmap drawing starts. Without a
    // handle bitmap the knob draws a line from its centre.
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    virtual void drawHandle(CDrawContext* context);
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& keyCode) override;

    void setMin(float val) override { CControl::setMin(val); compute(); }
    void setMax(float val) override { CControl::setMax(val); compute(); }
    // Angles in radians, counter-clockwise from 3 o'clock; the default turn
    // runs clockwise from 225 degrees over 270 degrees.
    void setStartAngle(float val) { startAngle = val; compute(); }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float val) { rangeAngle = val; compute(); }
    float getRangeAngle() const { return rangeAngle; }
    // Distance of the handle from the knob's edge.
    void setInsetValue(CCoord val) { inset = val; }
    CCoord getInsetValue() const { return inset; }
    void setColorHandle(const CColor& color) { colorHandle = color; setDirty(); }
    void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; setDirty(); }
    virtual void setHandleBitmap(CBitmap* handle);
    CBitmap* getHandleBitmap() const { return pHandle; }
    // A shift-drag in linear mode covers this many times more pixels.
    void setZoomFactor(float val) { zoomFactor = val; }
    float getZoomFactor() const { return zoomFactor; }

    // The handle's position for the current value, relative to the knob.
    void valueToPoint(CPoint& point) const;
    // The value for a position relative to the knob.
    float valueFromPoint(const CPoint& point) const;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CKnob"; }
    CView* newCopy() const override { return new CKnob(*this); }

    static constexpr float kLinearRange = 200.0f;  // pixels across the whole range

protected:
    void compute();

    CBitmap* pHandle;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;
    CCoord inset;
    float radius;
    float startAngle = 0.0f;
    float rangeAngle = 1.0f;
    float halfAngle = 0.0f;
    float aCoef = 1.0f;
    float bCoef = 0.0f;
    float zoomFactor = 1.5f;

private:
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0.0f;
    float fEntryState = 0.0f;
    float range = kLinearRange;
    float coef = 0.0f;
    long oldButton = 0;
    bool modeLinear = false;
};

class CAnimKnob : public CKnob {
public:
    // background: the film strip, subPixmaps frames of heightOfOneImage
    // stacked from the top (value 0) to the bottom (value 1).
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // The frames are as high as the knob; their count follows from the strip.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    // The frame drawn for the current value.
    long getFrameIndex() const;
    void setInverseBitmap(bool val) { bInverseBitmap = val; setDirty(); }
    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CAnimKnob"; }
    CView* newCopy() const override { return new CAnimKnob(*this); }

private:
    long subPixmaps;
    CCoord heightOfOneImage;
    bool bInverseBitmap = false;
};
