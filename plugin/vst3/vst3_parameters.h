#pragma once
// The parameters a VST3 host sees: the table's 42 under their own index as
// id, the program change, and one hidden parameter per MIDI controller
// number (the 128 controllers, channel pressure and pitch bend) that the
// MIDI mapping names and that become MIDI messages again for the core.
#include "engine/parameter_index.h"
#include "plugin/vst3/vst3_abi.h"

#include <cstdint>

namespace vst3 {

constexpr v3_param_id kProgramParameterId = 1000;
constexpr v3_param_id kFirstMidiParameterId = 2000;
constexpr int32_t kProgramListId = 1;
constexpr int32_t kListedParameterCount = kParameterCount + 1 + kControllerNumberCount;

enum class ParameterRole { instrument, program, midi, none };

struct ParameterRef {
    ParameterRole role;
    int32_t index;  // the table's index, or the controller number
};

ParameterRef parameterOf(v3_param_id id);
// The id at this place of the host's list.
v3_param_id parameterIdAt(int32_t place);
// False for a place outside the list. Program names are not needed here.
bool describeParameter(int32_t place, v3_param_info& info);

// The host's normalised value as the instrument takes it, and back: a
// stepped or on/off parameter is step k at k / (steps - 1) for the host.
float instrumentValue(int32_t index, double normalised);
double normalisedValue(int32_t index, float value);
double toPlain(v3_param_id id, double normalised);
double toNormalised(v3_param_id id, double plain);

// The program a normalised program-change value selects, and back.
int32_t programOf(double normalised);
double programValue(int32_t program);

// Text of a table parameter's value, in the unit of its law; the value a
// text names (a step by its words, a number in the unit). False when the
// text names none.
void instrumentValueText(int32_t index, double normalised, char* text, size_t size);
bool instrumentValueOfText(int32_t index, const char* text, double& normalised);

// The MIDI message a hidden parameter's value stands for.
void midiMessageOf(int32_t controller, double normalised, uint8_t bytes[3]);

} // namespace vst3
