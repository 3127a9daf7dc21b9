#pragma once
// Shows one parameter's display text exactly as the plug-in formats it.
#include "platform/gui/cparamdisplay.h"

#include <cstdint>

class Instrument;

class CParamDisplayLink : public CParamDisplay {
public:
    // linkedParameter must be a parameter of the plug-in; the skin loader
    // refuses the element otherwise.
    CParamDisplayLink(const CRect& size, CBitmap* background, const long style, const Instrument* instrument,
                      int32_t linkedParameter);

    int32_t getLinkedParameter() const { return linkedParameter; }

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CParamDisplayLink"; }
    CView* newCopy() const override { return new CParamDisplayLink(*this); }

private:
    const Instrument* instrument;
    int32_t linkedParameter;
};
