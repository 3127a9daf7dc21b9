#include "platform/gui/cslider.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

CSlider::CSlider(const CRect& rect, CControlListener* l, long t, long iMinPos, long iMaxPos, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, const long s)
    : CControl(rect, l, t, background), pHandle(handle), style(s) {
    backOffset = offset;
    if (pHandle) pHandle->remember();
    widthOfSlider = pHandle ? pHandle->getWidth() : 1;
    heightOfSlider = pHandle ? pHandle->getHeight() : 1;
    minPos = iMinPos - (horizontal() ? size.left : size.top);
    rangeHandle = iMaxPos - iMinPos;
}

CSlider::CSlider(const CSlider& other)
    : CControl(other), pHandle(other.pHandle), style(other.style), offsetHandle(other.offsetHandle),
      widthOfSlider(other.widthOfSlider), heightOfSlider(other.heightOfSlider), minPos(other.minPos),
      rangeHandle(other.rangeHandle), zoomFactor(other.zoomFactor), bFreeClick(other.bFreeClick),
      bDrawTransparentEnabled(other.bDrawTransparentEnabled) {
    if (pHandle) pHandle->remember();
}

CSlider::~CSlider() {
    if (pHandle) pHandle->forget();
}

void CSlider::setHandle(CBitmap* handle) {
    if (handle) handle->remember();
    if (pHandle) pHandle->forget();
    pHandle = handle;
    widthOfSlider = pHandle ? pHandle->getWidth() : 1;
    heightOfSlider = pHandle ? pHandle->getHeight() : 1;
    setDirty();
}

CRect CSlider::getHandleRect() const {
    const CCoord travel = CCoord(positionOf(getValue()) * float(rangeHandle));
    CRect r;
    if (horizontal()) {
        r.left = size.left + offsetHandle.h + minPos + travel;
        r.top = size.top + offsetHandle.v;
    } else {
        r.left = size.left + offsetHandle.h;
        r.top = size.top + offsetHandle.v + minPos + travel;
    }
    r.right = r.left + widthOfSlider;
    r.bottom = r.top + heightOfSlider;
    return r;
}

void CSlider::draw(CDrawContext* context) {
    if (pBackground) {
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, backOffset);
        else pBackground->draw(context, size, backOffset);
    }
    if (pHandle) {
        if (bDrawTransparentEnabled) pHandle->drawTransparent(context, getHandleRect());
        else pHandle->draw(context, getHandleRect());
    }
    setDirty(false);
}

float CSlider::valueFromPoint(const CPoint& where) const {
    const CCoord range = rangeHandle > 0 ? rangeHandle : 1;
    const CCoord along = horizontal() ? where.h : where.v;
    const float v = float(along - delta) / float(range);
    return (style & (kLeft | kTop)) ? v : 1.0f - v;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    delta = horizontal() ? size.left + offsetHandle.h + minPos : size.top + offsetHandle.v + minPos;
    if (!bFreeClick) {
        const CRect handle = getHandleRect();
        if (!handle.pointInside(where)) return kMouseEventNotHandled;
        // The handle keeps its place under the pointer.
        delta += horizontal() ? where.h - handle.left : where.v - handle.top;
    } else {
        // The handle's centre follows the pointer.
        delta += horizontal() ? widthOfSlider / 2 - 1 : heightOfSlider / 2 - 1;
    }
    oldVal = getValue();
    oldButton = buttons;
    if (beginEditOrRestoreDefault(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const long& buttons) {
    if (!(buttons & kLButton)) return kMouseEventHandled;
    // Shift pressed anew fixes the value the fine movement starts from.
    if (oldButton != buttons && (buttons & kShift)) {
        oldVal = getValue();
        oldButton = buttons;
    } else if (!(buttons & kShift)) {
        oldVal = getValue();
    }
    const float v = valueFromPoint(where);
    if (buttons & kShift) setValue(oldVal + ((v - oldVal) / zoomFactor));
    else setValue(v);
    bounceValue();
    notifyIfChanged();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const long&) {
    oldButton = 0;
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const long& buttons) {
    return stepByWheel(distance, buttons);
}

long CSlider::onKeyDown(VstKeyCode& key) { return stepByArrowKeys(key); }

bool CSlider::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CSlider") == 0) || CControl::isTypeOf(name);
}
