#pragma once
// A level meter: the lit image shows up to the value in whole LEDs, the off
// image beyond it. Between draws the shown value falls by at most the
// decrease step, so peaks fade.
#include "platform/gui/ccontrol.h"

class CVuMeter : public CControl {
public:
    // style: kVertical (rising from the bottom) or kHorizontal (from the left).
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed, const long style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    void setDecreaseStepValue(float val) { decreaseValue = val; }
    float getDecreaseStepValue() const { return decreaseValue; }
    long getNbLed() const { return nbLed; }
    long getStyle() const { return style; }
    // LEDs lit at the current value.
    long getLitLeds() const;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CVuMeter"; }
    CView* newCopy() const override { return new CVuMeter(*this); }

private:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    long nbLed;
    long style;
    float decreaseValue = 0.1f;
};
