#pragma once
// Switches of N positions drawn from a strip of images stacked vertically;
// the value runs 0..1 in N - 1 steps. The vertical one picks the position by
// the pointer's height, the horizontal one by its x.
#include "platform/gui/ccontrol.h"

class CSwitchBase : public CControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    // The position drawn for the current value.
    long getPosition() const;
    long getNumPositions() const { return iMaxPositions; }
    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

    bool isTypeOf(const char* name) const override;

protected:
    // `axis` is kVertical or kHorizontal: the pointer's travel along it picks the position.
    CSwitchBase(long axis, const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                CCoord heightOfOneImage, long iMaxPositions, CBitmap* background, const CPoint& offset);
    // Images as high as the switch; one position per image.
    CSwitchBase(long axis, const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset);

    long subPixmaps;
    CCoord heightOfOneImage;
    long iMaxPositions;

private:
    // Pixels of pointer travel per position, and the pointer's travel.
    double travelPerPosition() const;
    CCoord travel(const CPoint& where) const;

    long axis;
};

class CVerticalSwitch : public CSwitchBase {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                    CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0))
        : CSwitchBase(kVertical, size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions, background,
                      offset) {}
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0))
        : CSwitchBase(kVertical, size, listener, tag, background, offset) {}

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CVerticalSwitch"; }
    CView* newCopy() const override { return new CVerticalSwitch(*this); }
};

class CHorizontalSwitch : public CSwitchBase {
public:
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                      CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0))
        : CSwitchBase(kHorizontal, size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions, background,
                      offset) {}
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0))
        : CSwitchBase(kHorizontal, size, listener, tag, background, offset) {}

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CHorizontalSwitch"; }
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }
};
