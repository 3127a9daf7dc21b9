/*
 * Splits the view at the edge of the last lit LED and draws the off image on one side and the lit
 * image on the other. Each draw first limits how far the value may fall, then getLitLeds turns the
 * result into whole LEDs. Both bitmaps are shared by reference count, so each constructor takes a
 * reference that the destructor returns.
 */
#include "platform/gui/cvumeter.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

CVuMeter::CVuMeter(const CRect& rect, CBitmap* on, CBitmap* off, long leds, const long s)
    : CControl(rect, nullptr, 0, nullptr), onBitmap(on), offBitmap(off), nbLed(leds), style(s) {
    if (onBitmap) onBitmap->remember();
    if (offBitmap) offBitmap->remember();
    bWantsFocus = false;
}

CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other), onBitmap(other.onBitmap), offBitmap(other.offBitmap), nbLed(other.nbLed),
      style(other.style), decreaseValue(other.decreaseValue) {
    if (onBitmap) onBitmap->remember();
    if (offBitmap) offBitmap->remember();
}

CVuMeter::~CVuMeter() {
    if (onBitmap) onBitmap->forget();
    if (offBitmap) offBitmap->forget();
}

long CVuMeter::getLitLeds() const {
    if (nbLed <= 0) return 0;
    float v = getValue();
    v = v < vmin ? vmin : (v > vmax ? vmax : v);
    // Rounds to the nearest LED: 10 LEDs at 0.75 give 8.
    return long(float(nbLed) * v + 0.5f);
}

void CVuMeter::draw(CDrawContext* context) {
    // The shown value falls at most by the step since the last draw.
    const float shown = getOldValue() - decreaseValue;
    // The faded value is written back so that getLitLeds counts it: an old value of 0.8, a step of
    // 0.1 and a new value of 0.3 show 0.7.
    if (shown > getValue()) setValue(shown);
    bounceValue();

    CRect rectOn(size), rectOff(size);
    CPoint pointOn, pointOff;
    if (nbLed > 0) {
        if (style & kHorizontal) {
            const CCoord width = onBitmap ? onBitmap->getWidth() : size.width();
            const CCoord lit = CCoord(float(getLitLeds()) / float(nbLed) * float(width));
            // The off image's source offset moves along with its rectangle, so its picture stays
            // in place: 6 of 8 LEDs on 80 pixels split it at 60.
            pointOff = CPoint(lit, 0);
            rectOff.left += lit;
            rectOn.right = rectOn.left + lit;
        } else {
            const CCoord height = onBitmap ? onBitmap->getHeight() : size.height();
            // The dark part is measured from the top because the meter rises from the bottom: 6 of
            // 8 LEDs on 80 pixels leave 20 dark.
            const CCoord dark = CCoord(float(nbLed - getLitLeds()) / float(nbLed) * float(height));
            pointOn = CPoint(0, dark);
            rectOff.bottom = rectOff.top + dark;
            rectOn.top += dark;
        }
    }
    if (offBitmap) offBitmap->draw(context, rectOff, pointOff);
    if (onBitmap) onBitmap->drawTransparent(context, rectOn, pointOn);
    setDirty(false);
}

bool CVuMeter::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVuMeter") == 0) || CControl::isTypeOf(name);
}
