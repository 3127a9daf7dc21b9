/*
 * Supplies the default behaviour of a view: it paints its background, declines input and routes
 * redraw requests to its frame. attached and removed set and clear the parent pointers, and these
 * decide whether invalidRect asks the frame or only marks the view dirty. The background is
 * reference counted, taken in setBackground and given back there or in the destructor.
 */
#include "platform/gui/cview.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

CView::CView(const CView& other)
    : CReferenceCounter(other), size(other.size), mouseableArea(other.mouseableArea),
      bTransparencyEnabled(other.bTransparencyEnabled), mouseEnabled(other.mouseEnabled),
      bWantsFocus(other.bWantsFocus) {
    // setBackground gives the copy its own reference to the bitmap. The parent pointers stay null,
    // so the copy is unattached.
    setBackground(other.pBackground);
}

CView::~CView() {
    if (pBackground) pBackground->forget();
}

void CView::draw(CDrawContext* context) {
    if (pBackground) {
        if (bTransparencyEnabled) pBackground->drawTransparent(context, size);
        else pBackground->draw(context, size);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/) { draw(context); }

CMouseEventResult CView::onMouseDown(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const long&) { return kMouseEventNotImplemented; }
bool CView::onWheel(const CPoint&, const float&, const long&) { return false; }
long CView::onKeyDown(VstKeyCode&) { return -1; }
long CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, const long&) { return mouseableArea.pointInside(where); }

void CView::invalid() { invalidRect(size); }

void CView::invalidRect(const CRect& rect) {
    if (pParentFrame) pParentFrame->invalidRect(rect);
    else setDirty(true);
}

void CView::setViewSize(const CRect& rect, bool invalidate) {
    // The old area is invalidated before size changes, so that the place the view leaves is drawn
    // again too.
    if (invalidate) invalid();
    size = rect;
    // This replaces any mouseable area set separately, so a caller that wants a different one must
    // set it again after resizing.
    mouseableArea = rect;
    if (invalidate) {
        invalid();
        setDirty(true);
    }
}

CRect& CView::getVisibleSize(CRect& rect) const {
    rect = size;
    if (pParentFrame) rect.bound(pParentFrame->getViewSize());
    return rect;
}

void CView::setBackground(CBitmap* background) {
    if (background == pBackground) return;
    if (background) background->remember();
    if (pBackground) pBackground->forget();
    pBackground = background;
    setDirty(true);
}

bool CView::attached(CView* parent) {
    pParentView = parent;
    // The cast is unchecked: parent must be a CFrame or null.
    pParentFrame = static_cast<CFrame*>(parent);
    return true;
}

bool CView::removed(CView* /*parent*/) {
    pParentView = nullptr;
    pParentFrame = nullptr;
    return true;
}

bool CView::isTypeOf(const char* name) const { return name && std::strcmp(name, "CView") == 0; }
