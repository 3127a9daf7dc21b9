// Parameter values as text in the units of their laws.
#include "engine/envelope.h"
#include "instrument/parameter_catalogue.h"
#include "instrument/parameter_laws.h"

#include <cmath>
#include <cstdio>

void parameterValueText(int32_t index, float value, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (index < 0 || index >= kParameterCount) return;
    if (kParameterCatalogue[index].steps > 0) {
        std::snprintf(text, size, "%s", stepLabel(index, stepOf(index, value)));
        return;
    }
    const float v = std::isfinite(value) ? (value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value)) : 0.0f;
    switch (index) {
    case kParamMasterP: std::snprintf(text, size, "%+.2f st", 2.0f * v - 1.0f); return;
    case kParamHP: std::snprintf(text, size, "%.0f Hz", lowCutFrequency(v)); return;
    case kParamEnvAttack: std::snprintf(text, size, "%.3f s", envelopeAttackTime(v)); return;
    case kParamEnvDecay: std::snprintf(text, size, "%.3f s", envelopeDecayTime(v)); return;
    case kParamEnvRelease: std::snprintf(text, size, "%.3f s", envelopeReleaseTime(v)); return;
    default: std::snprintf(text, size, "%.0f %%", 100.0f * v); return;
    }
}
