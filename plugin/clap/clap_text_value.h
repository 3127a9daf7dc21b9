#pragma once
// A parameter's text as a host's user types it, back to the value whose
// display reads so: a step by its words (or its number), a continuous
// value by its number in the parameter's unit.
#include <cstdint>

namespace clapshell {

// False when the text names no value of the parameter. `value` is the
// host's value (a step number for a stepped parameter).
bool valueOfText(int32_t index, const char* text, double& value);

} // namespace clapshell
