#include "platform/gui/cbuttons.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

COnOffButton::COnOffButton(const CRect& rect, CControlListener* l, long t, CBitmap* background, long s)
    : CControl(rect, l, t, background), style(s) {}

void COnOffButton::draw(CDrawContext* context) {
    if (pBackground) {
        const CPoint where(0, long(getValue()) ? pBackground->getHeight() / 2 : 0);
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
        else pBackground->draw(context, size, where);
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    setValue(long(getValue()) ? 0.0f : 1.0f);
    invalid();
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "COnOffButton") == 0) || CControl::isTypeOf(name);
}

// ---- kick button

CKickButton::CKickButton(const CRect& rect, CControlListener* l, long t, CCoord imageHeight, CBitmap* background,
                         const CPoint& offset)
    : CControl(rect, l, t, background), heightOfOneImage(imageHeight) {
    backOffset = offset;
}

CKickButton::CKickButton(const CRect& rect, CControlListener* l, long t, CBitmap* background, const CPoint& offset)
    : CKickButton(rect, l, t, rect.height(), background, offset) {}

void CKickButton::draw(CDrawContext* context) {
    if (pBackground) {
        const CPoint where(backOffset.h, backOffset.v + (getValue() != 0.0f ? heightOfOneImage : 0));
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
        else pBackground->draw(context, size, where);
    }
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    fEntryState = getValue();
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const long& buttons) {
    if (buttons & kLButton) {
        // Pressed while the pointer is over the button, edges included.
        const bool over = where.h >= size.left && where.v >= size.top && where.h <= size.right &&
                          where.v <= size.bottom;
        setValue(over ? (fEntryState != 0.0f ? 0.0f : 1.0f) : fEntryState);
        if (isDirty()) invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const long&) {
    if (getValue() != 0.0f && listener) listener->valueChanged(this);
    setValue(0.0f);
    if (listener) listener->valueChanged(this);
    if (isDirty()) invalid();
    endEdit();
    return kMouseEventHandled;
}

bool CKickButton::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CKickButton") == 0) || CControl::isTypeOf(name);
}
