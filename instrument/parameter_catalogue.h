#pragma once
// The one table of the 42 parameters every consumer reads: the VST2 shell,
// the LV2 description and ports, the editor, the preset tools and the newer
// formats. For each: the name stored in the bank (spelling included), the
// name a user reads, a short name, its kind and steps, its default, and how
// its value reads in the units of its law, and what it does.
#include "engine/parameter_index.h"

#include <cstddef>
#include <cstdint>

enum class ParameterKind : uint8_t { continuous, toggle, stepped };

// The unit a parameter's law gives its value, for hosts that show units.
enum class ParameterUnit : uint8_t { none, percent, seconds, hertz, semitones };

struct CatalogueEntry {
    const char* name;        // as stored in the bank and shown by VST2 hosts
    const char* label;       // as the editor shows it
    const char* shortName;   // at most 8 characters
    const char* group;       // the part of the instrument it belongs to
    float defaultValue;
    ParameterKind kind;
    int32_t steps;           // 0 for a continuous parameter
    ParameterUnit unit;
    const char* description;  // what it does, in one line, for the docs and host tooltips
};

extern const CatalogueEntry kParameterCatalogue[kParameterCount];

// The table's names and defaults under their older name.
inline const auto& kParameterInfo = kParameterCatalogue;

// Step k of a stepped or on/off parameter: the smallest value from
// k / (steps - 1) up that its law takes into step k, so a host that stores
// the value plays that step.
float stepValue(int32_t index, int32_t step);
// The step a value falls in, by the parameter's own law; 0 for a continuous one.
int32_t stepOf(int32_t index, float value);
// The words for step k ("Off", "Wavetable", "Below C3 (48)").
const char* stepLabel(int32_t index, int32_t step);
// The value in the unit of its law ("0.52 s", "212 Hz", "+0.40 st", "61 %",
// or a step's words), for hosts that show values as text.
void parameterValueText(int32_t index, float value, char* text, size_t size);
