#include "platform/gui/ccontrol.h"

#include <cstring>

#include "platform/gui/cframe.h"

namespace {

constexpr float kFineStep = 0.1f;  // share of a step with shift held

} // namespace

CControl::CControl(const CRect& rect, CControlListener* l, long t, CBitmap* background)
    : CView(rect), listener(l), tag(t) {
    setBackground(background);
    bWantsFocus = true;
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), value(other.getValue()),
      oldValue(other.getOldValue()), vmin(other.vmin), vmax(other.vmax), defaultValue(other.defaultValue),
      wheelInc(other.wheelInc), backOffset(other.backOffset) {}

void CControl::bounceValue() {
    float v = getValue();
    if (v > vmax) v = vmax;
    else if (v < vmin) v = vmin;
    setValue(v);
}

void CControl::setDirty(const bool val) {
    CView::setDirty(val);
    if (val) setOldValue(getValue() != -1.0f ? -1.0f : 0.0f);
    else setOldValue(getValue());
}

bool CControl::isDirty() const { return getOldValue() != getValue() || CView::isDirty(); }

void CControl::beginEdit() {
    if (!pParentFrame) return;
    pParentFrame->setFocusView(this);
    pParentFrame->beginEdit(tag);
}

void CControl::endEdit() {
    if (pParentFrame) pParentFrame->endEdit(tag);
}

bool CControl::checkDefaultValue(long buttons) {
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    setValue(getDefaultValue());
    notifyIfChanged();
    endEdit();
    return true;
}

bool CControl::beginEditOrRestoreDefault(long buttons) {
    beginEdit();
    if (!checkDefaultValue(buttons)) return false;
    endEdit();
    return true;
}

void CControl::notifyIfChanged() {
    if (!isDirty()) return;
    if (listener) listener->valueChanged(this);
    invalid();
}

void CControl::stepValue(float distance, bool fine) {
    const float step = fine ? kFineStep * distance * wheelInc : distance * wheelInc;
    setValue(getValue() + step);
    bounceValue();
    notifyIfChanged();
}

bool CControl::stepByWheel(float distance, long buttons) {
    if (!mouseEnabled) return false;
    stepValue(distance, (buttons & kShift) != 0);
    return true;
}

long CControl::stepByArrowKeys(const VstKeyCode& key) {
    float distance = 0.0f;
    switch (key.virt) {
    case VKEY_UP: case VKEY_RIGHT: distance = 1.0f; break;
    case VKEY_DOWN: case VKEY_LEFT: distance = -1.0f; break;
    default: return -1;
    }
    stepValue(distance, (key.modifier & MODIFIER_SHIFT) != 0);
    return 1;
}

bool CControl::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}
