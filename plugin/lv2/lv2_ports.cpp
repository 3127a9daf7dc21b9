#include "plugin/lv2/lv2_ports.h"

#include "engine/note_handling.h"
#include "engine/parameter_index.h"

#include <cmath>

namespace lv2port {

namespace {

// The parameter laws step these by truncation: int(v * 2) and int(v * 7).
constexpr int kWaveformPoints = 3;
constexpr int kSplitPoints = kSplitSteps;

const char* const kWaveformLabels[kWaveformPoints] = {"Feedback sine", "Wavetable", "Squared feedback"};
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

bool isSwitch(int parameter) {
    switch (parameter) {
    case kParamViolaSwitch:
    case kParamViolinSwitch:
    case kParamBrassSwitch:
    case kParamHornSwitch:
    case kParamContrabassSwitch:
    case kParamCelloSwitch:
    case kParamConfigs:
    case kParamChorus:
    case kParamPhaser:
    case kParamReverb: return true;
    default: return false;
    }
}

// The smallest value from k / (points - 1) up that truncates into step k.
float stepValue(int k, int points) {
    const float scale = float(points - 1);
    float v = float(k) / scale;
    while (int(v * scale) < k) v = std::nextafter(v, 2.0f);
    return v;
}

std::string keyName(int key) { return std::string(kNoteNames[key % 12]) + std::to_string(key / 12 - 1); }

} // namespace

PortKind portKind(int parameter) {
    if (isSwitch(parameter)) return PortKind::Toggle;
    if (parameter == kParamWaveform || parameter == kParamKSplit) return PortKind::Steps;
    return PortKind::Continuous;
}

int scalePointCount(int parameter) {
    if (isSwitch(parameter)) return 2;
    if (parameter == kParamWaveform) return kWaveformPoints;
    if (parameter == kParamKSplit) return kSplitPoints;
    return 0;
}

ScalePoint scalePoint(int parameter, int point) {
    if (isSwitch(parameter)) {
        if (parameter == kParamConfigs) return {float(point), point ? "Paraphonic" : "Polyphonic"};
        return {float(point), point ? "On" : "Off"};
    }
    if (parameter == kParamWaveform) return {stepValue(point, kWaveformPoints), kWaveformLabels[point]};
    const int key = splitKey(kSplitValues[point]);
    return {stepValue(point, kSplitPoints), "Below " + keyName(key) + " (" + std::to_string(key) + ")"};
}

} // namespace lv2port
