#pragma once
// A click shows a bitmap (or another view) over the frame, modally; the next
// click on it hides it again. The value is 1 while it is shown.
#include "platform/gui/ccontrol.h"

class CSplashScreen : public CControl {
public:
    // toDisplay: where the bitmap is shown; offset: where in the bitmap.
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
    // Shows splashView (when not null) in the frame instead of a bitmap.
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CView* splashView);
    CSplashScreen(const CSplashScreen& other);
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, const long& buttons = -1) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // Hides it, as the second click does, without telling the listener.
    virtual void unSplash();

    const CRect& getDisplayArea() const { return toDisplay; }
    CView* getSplashView() const { return splashView; }

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CSplashScreen"; }
    CView* newCopy() const override { return new CSplashScreen(*this); }

private:
    void show();
    void hide();

    CRect toDisplay;
    CRect keepSize;
    CView* splashView = nullptr;
    bool shown = false;
};
