#include "tools/bank/parameter_law_text.h"

#include "instrument/parameter_catalogue.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The points of a continuous law the words name: its ends and its middle.
constexpr float kLawPoints[] = {0.0f, 0.5f, 1.0f};

std::string stepsText(int index) {
    const CatalogueEntry& p = kParameterCatalogue[index];
    std::string out;
    for (int step = 0; step < p.steps; ++step) {
        if (step) out += step + 1 == p.steps ? " or " : ", ";
        out += std::string(stepLabel(index, step)) + " at " + shortNumber(stepValue(index, step));
    }
    return out;
}

} // namespace

std::string shortNumber(float value) {
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

std::string parameterValueWords(int index, float value) {
    char text[64];
    parameterValueText(index, value, text, sizeof text);
    return text;
}

std::string parameterLawText(int index) {
    const CatalogueEntry& p = kParameterCatalogue[index];
    if (p.steps > 0) return stepsText(index);
    if (p.unit == ParameterUnit::percent || p.unit == ParameterUnit::none)
        return parameterValueWords(index, 0.0f) + " to " + parameterValueWords(index, 1.0f);
    std::string out;
    for (float point : kLawPoints) {
        if (!out.empty()) out += ", ";
        out += shortNumber(point) + " gives " + parameterValueWords(index, point);
    }
    return out;
}
