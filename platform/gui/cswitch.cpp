/*
 * Turns pointer travel into a stepped value, and that value back into one image of the strip. A
 * press goes through onMouseDown into onMouseMoved, which divides the travel from the switch's
 * edge by travelPerPosition and stores the step as a fraction; draw turns it back with
 * getPosition. Both directions scale by iMaxPositions - 1 and must keep doing so, or the image
 * drawn would not be the one picked.
 */
#include "platform/gui/cswitch.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

namespace {
// Counts whole images only: a 210 pixel strip of 40 pixel images gives 5. Without a bitmap or a
// height the count is 0, which leaves the switch at position 0.
long imagesIn(const CBitmap* background, CCoord imageHeight) {
    return (background && imageHeight > 0) ? background->getHeight() / imageHeight : 0;
}
} // namespace

CSwitchBase::CSwitchBase(long a, const CRect& rect, CControlListener* l, long t, long pixmaps, CCoord imageHeight,
                         long positions, CBitmap* background, const CPoint& offset)
    : CControl(rect, l, t, background), subPixmaps(pixmaps), heightOfOneImage(imageHeight),
      iMaxPositions(positions), axis(a) {
    backOffset = offset;
}

CSwitchBase::CSwitchBase(long a, const CRect& rect, CControlListener* l, long t, CBitmap* background,
                         const CPoint& offset)
    : CSwitchBase(a, rect, l, t, imagesIn(background, rect.height()), rect.height(),
                  imagesIn(background, rect.height()), background, offset) {}

double CSwitchBase::travelPerPosition() const {
    if (iMaxPositions <= 0) return 0.0;
    if (axis == kVertical) return double(heightOfOneImage) / double(iMaxPositions);
    // The images are stacked vertically, so the bitmap's width is the width of one image.
    const CCoord width = pBackground ? pBackground->getWidth() : size.width();
    return double(width) / double(iMaxPositions);
}

CCoord CSwitchBase::travel(const CPoint& where) const {
    return axis == kVertical ? where.v - size.top : where.h - size.left;
}

long CSwitchBase::getPosition() const {
    if (iMaxPositions <= 1) return 0;
    // Adding 0.5 rounds to the nearest step, which absorbs float error: with 4 positions a value
    // of 2/3 gives 2.5, so position 2.
    const long position = long(getValue() * float(iMaxPositions - 1) + 0.5f);
    return position < 0 ? 0 : (position >= iMaxPositions ? iMaxPositions - 1 : position);
}

void CSwitchBase::draw(CDrawContext* context) {
    if (pBackground) {
        const CPoint where(backOffset.h, backOffset.v + heightOfOneImage * CCoord(getPosition()));
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
        else pBackground->draw(context, size, where);
    }
    setDirty(false);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    if (beginEditOrRestoreDefault(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const long& buttons) {
    if (!(buttons & kLButton)) return kMouseEventHandled;
    // A switch of one position has nowhere to go.
    float v = 0.0f;
    const double per = travelPerPosition();
    if (iMaxPositions > 1 && per > 0.0)
        v = float(long(double(travel(where)) / per)) / float(iMaxPositions - 1);
    // Travel past the end overshoots: 4 positions over 40 pixels take 10 each, so a travel of 25
    // gives 2/3 but 45 gives 4/3.
    if (v > 1.0f) v = 1.0f;
    else if (v < 0.0f) v = 0.0f;
    setValue(v);
    notifyIfChanged();
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const long&) {
    endEdit();
    return kMouseEventHandled;
}

bool CSwitchBase::isTypeOf(const char* name) const { return CControl::isTypeOf(name); }

bool CVerticalSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVerticalSwitch") == 0) || CSwitchBase::isTypeOf(name);
}

bool CHorizontalSwitch::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CHorizontalSwitch") == 0) || CSwitchBase::isTypeOf(name);
}
