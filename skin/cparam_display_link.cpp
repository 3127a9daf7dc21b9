#include "skin/cparam_display_link.h"

#include "instrument/instrument.h"

#include <cstring>

namespace {
constexpr int kDisplayBufferSize = 256;
}

CParamDisplayLink::CParamDisplayLink(const CRect& rect, CBitmap* background, const long style,
                                     const Instrument* instrument, int32_t linkedParameter)
    : CParamDisplay(rect, background, style), instrument(instrument), linkedParameter(linkedParameter) {}

void CParamDisplayLink::draw(CDrawContext* context) {
    char display[kDisplayBufferSize] = {};
    if (instrument) instrument->parameterDisplay(linkedParameter, display, sizeof display);
    display[kDisplayBufferSize - 1] = '\0';
    drawText(context, display);
}

bool CParamDisplayLink::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CParamDisplayLink") == 0) || CParamDisplay::isTypeOf(name);
}
