#include "platform/gui/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDesignDpi = 96.0;
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 3.0;

double parse(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) end++;
    if (end == text || (end && *end) || !std::isfinite(value) || value <= 0) return 0;
    return value;
}

} // namespace

double scaleFromDpiText(const char* text) { return parse(text) / kDesignDpi; }

double scaleFromFactorText(const char* text) { return parse(text); }

double usableScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0) return kMinScale;
    return std::clamp(scale, kMinScale, kMaxScale);
}
