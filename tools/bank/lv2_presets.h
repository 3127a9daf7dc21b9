#pragma once
// The programs of a preset source as LV2 presets: each named program becomes
// a preset that sets every control port of the plug-in to the program's value.
#include "instrument/parameter_table.h"

#include <string>
#include <string_view>

// A unique port symbol: the preset source's key for the parameter, lower
// case, every character outside [a-z0-9_] as '_' ("Viola.on" becomes
// "viola_on", "Env-Attack" "env_attack").
std::string lv2PortSymbol(int parameter);

// Turtle literals: the shortest decimal that reads back as the same float,
// and a quoted, escaped string.
std::string turtleFloat(float value);
std::string turtleString(std::string_view text);

// The URI of program `program`'s preset, from its name; unique within the bank.
std::string lv2PresetUri(const SynthBank& bank, int program);

// The presets' descriptions (presets.ttl) and the bundle manifest's entries
// that point hosts at them, for programs 0 .. programCount - 1.
std::string lv2PresetData(const SynthBank& bank, int programCount);
std::string lv2PresetManifest(const SynthBank& bank, int programCount);
