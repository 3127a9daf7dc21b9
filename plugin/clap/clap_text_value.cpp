// The instrument's display text has no inverse of its own: a continuous
// parameter's display rises or falls with the value, so the value is found
// by halving the range until its display reaches the number typed.
#include "plugin/clap/clap_text_value.h"

#include "plugin/clap/clap_param_values.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace clapshell {
namespace {

constexpr size_t kTextRoom = 64;
constexpr int kHalvings = 40;
constexpr float kMiddle = 0.5f;

std::string trimmed(const char* text) {
    std::string s(text);
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    while (!s.empty() && !notSpace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t first = 0;
    while (first < s.size() && !notSpace(static_cast<unsigned char>(s[first]))) ++first;
    return s.substr(first);
}

// The number a text starts with, and what follows it trimmed; false when
// it starts with none.
bool splitNumber(const std::string& text, double& number, std::string& rest) {
    const char* start = text.c_str();
    char* end = nullptr;
    number = std::strtod(start, &end);
    if (end == start) return false;
    rest = trimmed(end);
    return true;
}

double displayedNumber(int32_t index, float value) {
    char text[kTextRoom];
    parameterValueText(index, value, text, sizeof text);
    return std::strtod(text, nullptr);
}

// The first value whose display reaches the target, or the last that does
// not pass it, found by halving the range.
float edge(int32_t index, double target, bool rising, bool firstReaching) {
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < kHalvings; ++i) {
        const float middle = low + (high - low) * kMiddle;
        const double shown = rising ? displayedNumber(index, middle) : -displayedNumber(index, middle);
        const double wanted = rising ? target : -target;
        const bool right = firstReaching ? shown >= wanted : shown > wanted;
        if (right) high = middle;
        else low = middle;
    }
    return firstReaching ? high : low;
}

bool stepOfText(int32_t index, const std::string& text, double& value) {
    const int32_t steps = kParameterCatalogue[index].steps;
    for (int32_t k = 0; k < steps; ++k)
        if (strcasecmp(text.c_str(), stepLabel(index, k)) == 0) {
            value = k;
            return true;
        }
    char* end = nullptr;
    const long k = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || k < 0 || k >= steps) return false;
    value = double(k);
    return true;
}

bool continuousOfText(int32_t index, const std::string& text, double& value) {
    double target = 0.0;
    std::string unit;
    if (!splitNumber(text, target, unit)) return false;
    // The unit, when typed, must be the one the display shows.
    char sample[kTextRoom];
    parameterValueText(index, kMiddle, sample, sizeof sample);
    double ignored = 0.0;
    std::string shownUnit;
    splitNumber(trimmed(sample), ignored, shownUnit);
    if (!unit.empty() && strcasecmp(unit.c_str(), shownUnit.c_str()) != 0) return false;

    // The values whose display reads the target lie between two edges:
    // the middle of them is the answer, the furthest from either neighbour.
    const bool rising = displayedNumber(index, 1.0f) >= displayedNumber(index, 0.0f);
    const float first = edge(index, target, rising, true);
    const float last = edge(index, target, rising, false);
    value = first <= last ? first + (last - first) * kMiddle : first;
    return true;
}

} // namespace

bool valueOfText(int32_t index, const char* text, double& value) {
    if (index < 0 || index >= kParameterCount || !text) return false;
    const std::string typed = trimmed(text);
    return isStepped(index) ? stepOfText(index, typed, value) : continuousOfText(index, typed, value);
}

} // namespace clapshell
