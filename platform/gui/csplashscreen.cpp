#include "platform/gui/csplashscreen.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"

CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* l, long t, CBitmap* background,
                             const CRect& display, const CPoint& offset)
    : CControl(rect, l, t, background), toDisplay(display), keepSize(rect) {
    backOffset = offset;
}

CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* l, long t, CView* view)
    : CControl(rect, l, t, nullptr), toDisplay(rect), keepSize(rect), splashView(view) {
    if (splashView) toDisplay = splashView->getViewSize();
}

CSplashScreen::CSplashScreen(const CSplashScreen& other)
    : CControl(other), toDisplay(other.toDisplay), keepSize(other.keepSize) {
    // A copy starts hidden and without the other's view.
    size = keepSize;
    mouseableArea = keepSize;
}

CSplashScreen::~CSplashScreen() {
    // The splash view's first reference is ours; the frame holds another while shown.
    if (shown && splashView && pParentFrame) pParentFrame->removeView(splashView, true);
    if (splashView) splashView->forget();
}

void CSplashScreen::draw(CDrawContext* context) {
    if (getValue() != 0.0f && pBackground && !splashView) {
        if (bTransparencyEnabled) pBackground->drawTransparent(context, toDisplay, backOffset);
        else pBackground->draw(context, toDisplay, backOffset);
    }
    setDirty(false);
}

bool CSplashScreen::hitTest(const CPoint& where, const long& buttons) {
    if (shown && splashView) return splashView->getViewSize().pointInside(where) || CControl::hitTest(where, buttons);
    return CControl::hitTest(where, buttons);
}

void CSplashScreen::show() {
    CFrame* frame = pParentFrame;
    if (!frame) return;
    if (splashView) {
        splashView->remember();
        frame->addView(splashView);
        shown = true;
        return;
    }
    if (!frame->setModalView(this)) return;
    keepSize = size;
    size = toDisplay;
    mouseableArea = toDisplay;
    shown = true;
    invalid();
}

void CSplashScreen::hide() {
    if (!shown) return;
    shown = false;
    CFrame* frame = pParentFrame;
    if (splashView) {
        if (frame) frame->removeView(splashView, true);
        return;
    }
    if (frame) frame->invalidRect(size);
    size = keepSize;
    mouseableArea = keepSize;
    if (frame && frame->getModalView() == this) frame->setModalView(nullptr);
    invalid();
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    setValue(getValue() != 0.0f ? 0.0f : 1.0f);
    if (getValue() != 0.0f) show();
    else hide();
    if (listener) listener->valueChanged(this);
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash() {
    setValue(0.0f);
    hide();
    setDirty();
}

bool CSplashScreen::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CSplashScreen") == 0) || CControl::isTypeOf(name);
}
