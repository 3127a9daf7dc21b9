#pragma once
// A text display the editor writes into (the focused parameter's line, the
// reload notice, a skin's own displays). A value given through its tag does
// not change what it shows.
#include "platform/gui/cparamdisplay.h"

inline constexpr const char* kDisplayInitialText = "init";
constexpr int kDisplayTextLength = 255;

class CDisplay : public CParamDisplay {
public:
    CDisplay(const CRect& size, CBitmap* background = nullptr, const long style = 0);

    // Redraws only when the text changes; longer texts are cut to 255 characters.
    void setText(const char* newText);
    const char* getText() const { return text; }

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CDisplay"; }
    CView* newCopy() const override { return new CDisplay(*this); }

private:
    char text[kDisplayTextLength + 1];
};
