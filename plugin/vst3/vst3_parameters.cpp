/*
 * Translates between the host's view of a parameter, an id with a value from 0 to 1, and what the
 * instrument takes: table values, program numbers and MIDI bytes. parameterOf sorts an id into a
 * role and an index, and the description and the plain conversions branch on that role. Stepped
 * values go both ways through the same division by the last step, so a step survives the round
 * trip. Text becomes a value by searching the text the instrument itself shows. Nothing here keeps
 * state between calls.
 */
#include "plugin/vst3/vst3_parameters.h"

#include "instrument/parameter_catalogue.h"
#include "instrument/parameter_table.h"
#include "plugin/vst3/vst3_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace vst3 {
namespace {

// The low four bits of a status byte are the channel; they are zero in all three, so every message
// made here is on the first channel.
constexpr uint8_t kControlStatus = 0xB0;
constexpr uint8_t kPressureStatus = 0xD0;
constexpr uint8_t kBendStatus = 0xE0;
// The highest 14-bit number, as a bend is sent in two data bytes of 7 bits; other messages carry
// one such byte, up to 127.
constexpr double kBendSteps = 16383.0;
constexpr double kDataSteps = 127.0;
// Text to value: a scan this fine, then halving between the two nearest.
constexpr int32_t kScanPoints = 1000;
// The scan leaves a bracket at most 0.002 wide; 40 halvings shrink it to about 2e-15, finer than
// the float handed to parameterValueText can tell apart.
constexpr int32_t kRefineRounds = 40;

// hasSteps and lastStep index the catalogue unchecked, so an index from outside must pass this
// first.
bool isTableIndex(int32_t index) { return index >= 0 && index < kParameterCount; }

bool hasSteps(int32_t index) { return kParameterCatalogue[index].steps > 0; }

// Used as a divisor, so a stepped entry needs at least two steps. Five steps give 4, and step 1
// lies at 0.25.
int32_t lastStep(int32_t index) { return kParameterCatalogue[index].steps - 1; }

// NaN is tested first because it fails both comparisons and would pass through to lround.
double clamp01(double v) { return std::isnan(v) ? 0.0 : (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v)); }

void describeController(int32_t controller, v3_param_info& info) {
    char title[32];
    if (controller == kAfterTouch) std::snprintf(title, sizeof title, "Channel pressure");
    else if (controller == kPitchBend) std::snprintf(title, sizeof title, "Pitch bend");
    else std::snprintf(title, sizeof title, "Controller %d", controller);
    toUtf16(title, info.title, 128);
    toUtf16(title, info.short_title, 128);
    // A step count of 0 means continuous to the host; 127 steps mean the 128 values of a data
    // byte.
    info.step_count = controller == kPitchBend ? 0 : int32_t(kDataSteps);
    info.default_normalised_value = controller == kPitchBend ? 0.5 : 0.0;
    // Events, not state: the host lists none of them and automates them as MIDI.
    info.flags = V3_PARAM_IS_HIDDEN;
}

// The number a text starts with, after any blanks; false when none.
bool leadingNumber(const char* text, double& number) {
    char* end = nullptr;
    number = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan", which are refused here since no distance could be
    // measured to them.
    return end != text && std::isfinite(number);
}

} // namespace

ParameterRef parameterOf(v3_param_id id) {
    // The three id ranges must not overlap: the table has to stay below 1000, and the MIDI ids
    // start at 2000.
    if (id < v3_param_id(kParameterCount)) return {ParameterRole::instrument, int32_t(id)};
    if (id == kProgramParameterId) return {ParameterRole::program, 0};
    if (id >= kFirstMidiParameterId && id < kFirstMidiParameterId + v3_param_id(kControllerNumberCount))
        return {ParameterRole::midi, int32_t(id - kFirstMidiParameterId)};
    return {ParameterRole::none, -1};
}

// Does not check the place; describeParameter does so before calling. With a table of 42, place 42
// is the program change (1000), place 43 is controller 0 (2000) and place 44 is controller 1
// (2001).
v3_param_id parameterIdAt(int32_t place) {
    if (place < kParameterCount) return v3_param_id(place);
    if (place == kParameterCount) return kProgramParameterId;
    return kFirstMidiParameterId + v3_param_id(place - kParameterCount - 1);
}

bool describeParameter(int32_t place, v3_param_info& info) {
    if (place < 0 || place >= kListedParameterCount) return false;
    std::memset(&info, 0, sizeof info);
    info.param_id = parameterIdAt(place);
    info.unit_id = kRootUnitId;
    const ParameterRef ref = parameterOf(info.param_id);
    if (ref.role == ParameterRole::program) {
        toUtf16("Program", info.title, 128);
        toUtf16("Program", info.short_title, 128);
        // The host counts the steps between values, so this is one less than the number of
        // programs.
        info.step_count = kProgramCount - 1;
        info.flags = V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_LIST | V3_PARAM_PROGRAM_CHANGE;
        return true;
    }
    if (ref.role == ParameterRole::midi) {
        describeController(ref.index, info);
        return true;
    }
    const CatalogueEntry& entry = kParameterCatalogue[ref.index];
    toUtf16(entry.label, info.title, 128);
    toUtf16(entry.shortName, info.short_title, 128);
    info.step_count = hasSteps(ref.index) ? lastStep(ref.index) : 0;
    info.default_normalised_value = normalisedValue(ref.index, entry.defaultValue);
    info.flags = V3_PARAM_CAN_AUTOMATE;
    // The list flag follows the kind, not the step count: an entry of another kind may have steps
    // without being shown as a list.
    if (entry.kind == ParameterKind::stepped) info.flags |= V3_PARAM_IS_LIST;
    return true;
}

float instrumentValue(int32_t index, double normalised) {
    normalised = clamp01(normalised);
    if (!isTableIndex(index) || !hasSteps(index)) return float(normalised);
    // Snaps to the nearest step: with three steps, 0.3 * 2 = 0.6 rounds to step 1.
    return stepValue(index, int32_t(std::lround(normalised * lastStep(index))));
}

double normalisedValue(int32_t index, float value) {
    if (!isTableIndex(index) || !hasSteps(index)) return clamp01(value);
    return double(stepOf(index, value)) / lastStep(index);
}

// The plain value is the program number or the step's index; a parameter without steps has its
// normalised value as plain. With five steps, 0.6 * 4 = 2.4 gives 2.
double toPlain(v3_param_id id, double normalised) {
    const ParameterRef ref = parameterOf(id);
    normalised = clamp01(normalised);
    if (ref.role == ParameterRole::program) return programOf(normalised);
    if (ref.role == ParameterRole::instrument && hasSteps(ref.index))
        return double(std::lround(normalised * lastStep(ref.index)));
    return normalised;
}

double toNormalised(v3_param_id id, double plain) {
    const ParameterRef ref = parameterOf(id);
    if (ref.role == ParameterRole::program) return programValue(int32_t(std::lround(plain)));
    if (ref.role == ParameterRole::instrument && hasSteps(ref.index)) return clamp01(plain / lastStep(ref.index));
    return clamp01(plain);
}

// Rounds rather than truncates, as program / (count - 1) multiplied back may fall just under the
// whole number.
int32_t programOf(double normalised) { return int32_t(std::lround(clamp01(normalised) * (kProgramCount - 1))); }

double programValue(int32_t program) {
    if (program < 0) program = 0;
    if (program >= kProgramCount) program = kProgramCount - 1;
    return double(program) / (kProgramCount - 1);
}

void instrumentValueText(int32_t index, double normalised, char* text, size_t size) {
    parameterValueText(index, instrumentValue(index, normalised), text, size);
}

bool instrumentValueOfText(int32_t index, const char* text, double& normalised) {
    if (!isTableIndex(index)) return false;
    while (*text == ' ') ++text;
    if (hasSteps(index)) {
        // Labels are compared without regard to case; leading blanks were skipped above, but
        // trailing ones make the match fail.
        for (int32_t step = 0; step <= lastStep(index); ++step)
            if (strcasecmp(text, stepLabel(index, step)) == 0) {
                normalised = double(step) / lastStep(index);
                return true;
            }
        return false;
    }
    double wanted = 0.0;
    if (!leadingNumber(text, wanted)) return false;
    // An exact match of the whole text beats any nearest number, so text copied from the display
    // is taken back as it reads, unit included.
    auto readsAsTyped = [index, text](double v) {
        char shown[64];
        parameterValueText(index, float(v), shown, sizeof shown);
        return std::strcmp(shown, text) == 0;
    };
    // The law is the instrument's: the value whose text reads nearest to
    // the number, found on the text itself.
    auto numberAt = [index](double v) {
        char shown[64];
        parameterValueText(index, float(v), shown, sizeof shown);
        double n = 0.0;
        // A value shown without a number gives NAN; its distance is never less than the best one,
        // so it is never chosen.
        return leadingNumber(shown, n) ? n : NAN;
    };
    int32_t best = -1;
    double bestDistance = INFINITY;
    for (int32_t k = 0; k <= kScanPoints; ++k) {
        if (readsAsTyped(double(k) / kScanPoints)) {
            normalised = double(k) / kScanPoints;
            return true;
        }
        const double distance = std::fabs(numberAt(double(k) / kScanPoints) - wanted);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    // Still -1 when no scanned value shows a number.
    if (best < 0) return false;
    // The bracket spans the neighbours of the best point: 500 gives 0.499 to 0.501. At either end
    // it stops at 0 or 1.
    double lo = double(best > 0 ? best - 1 : 0) / kScanPoints, hi = double(best < kScanPoints ? best + 1 : best) / kScanPoints;
    double found = double(best) / kScanPoints;
    // Some laws may fall as the value grows; the halving then has to move the other way.
    const bool rising = numberAt(hi) >= numberAt(lo);
    for (int32_t round = 0; round < kRefineRounds && bestDistance > 0.0; ++round) {
        const double mid = 0.5 * (lo + hi);
        const double n = numberAt(mid);
        if (readsAsTyped(mid)) {
            normalised = mid;
            return true;
        }
        if (std::fabs(n - wanted) < bestDistance) {
            bestDistance = std::fabs(n - wanted);
            found = mid;
        }
        // On a rising law a number too small moves the lower end up; on a falling law a number too
        // large does.
        if ((n < wanted) == rising) lo = mid;
        else hi = mid;
    }
    // A number beyond the parameter's range still succeeds, with the nearest value met.
    normalised = found;
    return true;
}

void midiMessageOf(int32_t controller, double normalised, uint8_t bytes[3]) {
    normalised = clamp01(normalised);
    if (controller == kPitchBend) {
        // The resting 0.5 gives 8191.5, which rounds to 8192, the exact centre. Its low seven bits
        // are 0 and its high seven are 64, so the bytes are E0 00 40.
        const int32_t bend = int32_t(std::lround(normalised * kBendSteps));
        bytes[0] = kBendStatus;
        bytes[1] = uint8_t(bend & 0x7F);
        bytes[2] = uint8_t(bend >> 7);
        return;
    }
    const uint8_t data = uint8_t(std::lround(normalised * kDataSteps));
    if (controller == kAfterTouch) {
        bytes[0] = kPressureStatus;
        bytes[1] = data;
        // Channel pressure has one data byte; the third is zeroed so that the array is always
        // filled.
        bytes[2] = 0;
        return;
    }
    bytes[0] = kControlStatus;
    bytes[1] = uint8_t(controller & 0x7F);
    bytes[2] = data;
}

} // namespace vst3
