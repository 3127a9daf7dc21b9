#pragma once
// The base of everything drawn in a frame. Views use frame coordinates.
#include <atomic>

#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/reference_counter.h"

class CBitmap;
class CDrawContext;
class CFrame;

enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // Draws the view where it meets updateRect; the context is clipped to it.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
    // distance: wheel notches, positive away from the user.
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    // 1 when the key was used, -1 when not.
    virtual long onKeyDown(VstKeyCode& keyCode);
    virtual long onKeyUp(VstKeyCode& keyCode);
    virtual bool hitTest(const CPoint& where, const long& buttons = -1);

    // Marks the view for drawing at the frame's next idle.
    virtual void setDirty(const bool val = true) { dirty.store(val, std::memory_order_relaxed); }
    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    // Asks the frame to draw the view's area again at its next idle.
    virtual void invalid();
    void invalidRect(const CRect& rect);
    void redraw() { invalid(); }

    virtual void setMouseEnabled(const bool enable = true) { mouseEnabled = enable; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const { rect = mouseableArea; return rect; }

    virtual void setTransparency(bool val) { bTransparencyEnabled = val; }
    bool getTransparency() const { return bTransparencyEnabled; }

    CRect& getViewSize(CRect& rect) const { rect = size; return rect; }
    const CRect& getViewSize() const { return size; }
    // Moves or resizes the view; the mouseable area follows.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }
    // The part of the view inside its frame.
    CRect& getVisibleSize(CRect& rect) const;

    // The view keeps its own reference to the bitmap.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return pBackground; }

    CFrame* getFrame() const { return pParentFrame; }
    CView* getParentView() const { return pParentView; }
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return pParentFrame != nullptr; }

    virtual bool wantsFocus() const { return bWantsFocus; }
    void setWantsFocus(bool state) { bWantsFocus = state; }
    // Called by the frame when the view becomes or stops being its focus view.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // The class name and the names of its bases answer true.
    virtual bool isTypeOf(const char* name) const;
    virtual const char* getClassName() const { return "CView"; }
    // A copy not attached to any frame (the caller owns it).
    virtual CView* newCopy() const { return new CView(*this); }

    // Views have no containers of their own: frame and local coordinates agree.
    CPoint& frameToLocal(CPoint& point) const { return point; }
    CPoint& localToFrame(CPoint& point) const { return point; }

protected:
    CRect size;
    CRect mouseableArea;
    CFrame* pParentFrame = nullptr;
    CView* pParentView = nullptr;
    CBitmap* pBackground = nullptr;
    bool bTransparencyEnabled = false;
    bool mouseEnabled = true;
    bool bWantsFocus = false;

private:
    std::atomic<bool> dirty{true};
};
