/*
 * Turns a value into a handle position or a strip image, and pointer movement back into a value.
 * compute derives a straight-line relation between angle and value, which valueToPoint and
 * valueFromPoint use in opposite directions, so it must run again after a change of limits or
 * angles. A press records the starting point and value and settles on circular or linear dragging;
 * onMouseMoved then works from that state. CAnimKnob builds on the same mouse handling but draws
 * one image of a vertical strip in place of a handle.
 */
#include "platform/gui/cknob.h"

#include <cmath>
#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"

namespace {
constexpr double kPI = 3.14159265358979323846;
constexpr double k2PI = kPI * 2.0;
constexpr CCoord kDefaultInset = 3;
} // namespace

CKnob::CKnob(const CRect& rect, CControlListener* l, long t, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(rect, l, t, background), pHandle(handle) {
    backOffset = offset;
    if (pHandle) {
        pHandle->remember();
        inset = CCoord(float(pHandle->getWidth()) / 2.0f + 2.5f);
    } else {
        inset = kDefaultInset;
    }
    radius = float(size.right - size.left) / 2.0f;
    // The scale starts at 225 degrees, lower left, and runs 270 degrees clockwise, as the negative
    // sign says, to the lower right. Angles count counterclockwise from the right.
    startAngle = float(5.0 * kPI / 4.0);
    rangeAngle = float(-3.0 * kPI / 2.0);
    compute();
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), pHandle(other.pHandle), colorHandle(other.colorHandle),
      colorShadowHandle(other.colorShadowHandle), inset(other.inset), radius(other.radius),
      startAngle(other.startAngle), rangeAngle(other.rangeAngle), halfAngle(other.halfAngle),
      aCoef(other.aCoef), bCoef(other.bCoef), zoomFactor(other.zoomFactor) {
    if (pHandle) pHandle->remember();
}

CKnob::~CKnob() {
    if (pHandle) pHandle->forget();
}

void CKnob::setHandleBitmap(CBitmap* handle) {
    // Taken before the old one is released, so passing the bitmap already in use does not free it.
    if (handle) handle->remember();
    if (pHandle) pHandle->forget();
    pHandle = handle;
    if (pHandle) inset = CCoord(float(pHandle->getWidth()) / 2.0f + 2.5f);
    setDirty();
}

void CKnob::compute() {
    // aCoef is the value per radian and bCoef the value at angle 0. For 0 to 1 on the default
    // angles they are about -0.212 and 0.833, and halfAngle, half of the gap, is 45 degrees.
    // rangeAngle must not be 0.
    aCoef = (vmax - vmin) / rangeAngle;
    bCoef = vmin - aCoef * startAngle;
    halfAngle = (float(k2PI) - std::fabs(rangeAngle)) * 0.5f;
    setDirty();
}

void CKnob::valueToPoint(CPoint& point) const {
    // Solves the relation for the angle: 0.5 gives (0.5 - 0.833) / -0.212, about 1.57 radians,
    // which is straight up. The point is relative to the knob's top left corner.
    const float alpha = (getValue() - bCoef) / aCoef;
    point.h = CCoord(radius + std::cos(alpha) * (radius - float(inset)) + 0.5f);
    point.v = CCoord(radius - std::sin(alpha) * (radius - float(inset)) + 0.5f);
}

float CKnob::valueFromPoint(const CPoint& point) const {
    float alpha = float(std::atan2(radius - float(point.v), float(point.h) - radius));
    if (alpha < 0.0f) alpha += float(k2PI);

    float alpha2 = alpha - startAngle;
    float alpha3;
    if (rangeAngle < 0.0f) {
        // alpha2 becomes the angle counted from the vmax end. Straight up is 90 - 225 + 270 = 135
        // degrees, so for 0 to 1 the value is 1 - 135 / 270 = 0.5.
        alpha2 -= rangeAngle;
        alpha3 = alpha2;
        if (alpha3 < 0.0f) alpha3 += float(k2PI);
        else if (alpha3 > float(k2PI)) alpha3 -= float(k2PI);
        // Inside the dead zone below the knob: the nearer end of the range.
        if (alpha3 > halfAngle - rangeAngle) return vmax;
        if (alpha3 > -rangeAngle) return vmin;
        // Takes off or adds a full turn: a point at 350 degrees gives alpha2 395, more than 315,
        // so it becomes 35 and the value about 0.87.
        if (alpha2 > halfAngle - rangeAngle) alpha2 -= float(k2PI);
        else if (alpha2 < -halfAngle) alpha2 += float(k2PI);
        return aCoef * alpha2 + vmax;
    }
    // On a counterclockwise scale the angle counts from the vmin end, so the two dead zone results
    // change places.
    alpha3 = alpha2;
    if (alpha3 < 0.0f) alpha3 += float(k2PI);
    else if (alpha3 > float(k2PI)) alpha3 -= float(k2PI);
    if (alpha3 > rangeAngle + halfAngle) return vmin;
    if (alpha3 > rangeAngle) return vmax;
    if (alpha2 > rangeAngle + halfAngle) alpha2 -= float(k2PI);
    else if (alpha2 < -halfAngle) alpha2 += float(k2PI);
    return aCoef * alpha2 + vmin;
}

void CKnob::draw(CDrawContext* context) {
    if (pBackground) {
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, backOffset);
        else pBackground->draw(context, size, backOffset);
    }
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context) {
    CPoint where;
    valueToPoint(where);
    if (pHandle) {
        const CCoord w = pHandle->getWidth(), h = pHandle->getHeight();
        where.offset(size.left - w / 2, size.top - h / 2);
        pHandle->drawTransparent(context, CRect(where.h, where.v, where.h + w, where.v + h));
        return;
    }
    // A shadowed line from the centre to the handle position.
    CPoint origin(size.width() / 2, size.height() / 2);
    where.offset(size.left - 1, size.top);
    origin.offset(size.left - 1, size.top);
    context->setLineWidth(1);
    context->setFrameColor(colorShadowHandle);
    context->drawLine(where, origin);
    where.offset(1, -1);
    origin.offset(1, -1);
    context->setFrameColor(colorHandle);
    context->drawLine(where, origin);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    if (beginEditOrRestoreDefault(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    firstPoint = where;
    fEntryState = getValue();
    range = kLinearRange;
    coef = (vmax - vmin) / range;
    oldButton = buttons;

    // Alt switches to the other of the two modes.
    int mode = kCircularMode;
    const int frameMode = pParentFrame ? pParentFrame->getKnobMode() : int(kCircularMode);
    if (frameMode == kLinearMode) {
        if (!(buttons & kAlt)) mode = kLinearMode;
    } else if (buttons & kAlt) {
        mode = kLinearMode;
    }
    modeLinear = mode == kLinearMode;
    if (modeLinear) {
        if (buttons & kShift) range *= zoomFactor;
        coef = (vmax - vmin) / range;
    } else {
        CPoint local(where);
        local.offset(-size.left, -size.top);
        startValue = valueFromPoint(local);
    }
    lastPoint = where;
    // lastPoint already equals where, so this returns kMouseEventHandled at once: a press alone
    // leaves the value as it is until the pointer moves.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons) {
    if (!(buttons & kLButton) || where == lastPoint) return kMouseEventHandled;
    lastPoint = where;
    if (modeLinear) {
        // Up and right raise the value.
        const CCoord diff = (firstPoint.v - where.v) + (where.h - firstPoint.h);
        if (buttons != oldButton) {
            range = kLinearRange;
            if (buttons & kShift) range *= zoomFactor;
            const float coef2 = (vmax - vmin) / range;
            // Shifts the base so that the value does not jump when Shift changes during a drag.
            // With base 0.2, 50 pixels and coef 0.005 the value is 0.45; for coef2 0.0005 the base
            // becomes 0.425, and 0.425 + 0.025 is 0.45 again.
            fEntryState += float(diff) * (coef - coef2);
            coef = coef2;
            oldButton = buttons;
        }
        setValue(fEntryState + float(diff) * coef);
        bounceValue();
    } else {
        CPoint local(where);
        local.offset(-size.left, -size.top);
        float v = valueFromPoint(local);
        // No jump across the gap between the ends.
        const float middle = (vmax - vmin) * 0.5f;
        // For 0 to 1, going from 0.9 to 0.1 across the gap pins the value at vmax. startValue
        // stays at 0.9, so the value holds there until the angle gives 0.4 or more.
        if (startValue - v > middle) v = vmax;
        else if (v - startValue > middle) v = vmin;
        else startValue = v;
        setValue(v);
    }
    notifyIfChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const long&) {
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const long& buttons) {
    return stepByWheel(distance, buttons);
}

long CKnob::onKeyDown(VstKeyCode& key) { return stepByArrowKeys(key); }

bool CKnob::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CKnob") == 0) || CControl::isTypeOf(name);
}

// ---- film strip knob

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* l, long t, long pixmaps, CCoord imageHeight,
                     CBitmap* background, const CPoint& offset)
    : CKnob(rect, l, t, background, nullptr, offset), subPixmaps(pixmaps), heightOfOneImage(imageHeight) {
    inset = 0;
}

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* l, long t, CBitmap* background, const CPoint& offset)
    : CKnob(rect, l, t, background, nullptr, offset), subPixmaps(0), heightOfOneImage(rect.height()) {
    inset = 0;
    if (background && heightOfOneImage > 0) subPixmaps = background->getHeight() / heightOfOneImage;
}

long CAnimKnob::getFrameIndex() const {
    if (subPixmaps <= 1 || heightOfOneImage <= 0) return 0;
    const float v = getValue();
    // Written this way round so that a NaN also gives image 0.
    if (!(v >= 0.0f)) return 0;
    const CCoord last = heightOfOneImage * CCoord(subPixmaps - 1);
    const float position = bInverseBitmap ? 1.0f - v : v;
    // With 32 images of height 50, last is 1550; a position of 0.5 gives 775 and so image 15, and
    // the last image is reached at position 1 and not before. The value is taken as running from 0
    // to 1, without regard to vmin and vmax.
    CCoord y = CCoord(position * float(last));
    if (y > last) y = last;
    if (y < 0) y = 0;
    // Down to the top of the frame the position falls in.
    return long(y / heightOfOneImage);
}

void CAnimKnob::draw(CDrawContext* context) {
    const CPoint where(0, heightOfOneImage * CCoord(getFrameIndex()));
    if (pBackground) {
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size, where);
        else pBackground->draw(context, size, where);
    }
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CAnimKnob") == 0) || CKnob::isTypeOf(name);
}
