#include "platform/gui/ccontrol.h"

#include <cstring>

#include "platform/gui/cframe.h"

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

void CControl::notifyIfChanged() {
    if (!isDirty()) return;
    if (listener) listener->valueChanged(this);
    invalid();
}

bool CControl::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}
