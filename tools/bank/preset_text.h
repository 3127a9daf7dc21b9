#pragma once
// The preset source: a readable text form of a bank or of one program.
//
//   # comment
//   [Program name]          starts a program (at most 23 characters)
//   Parameter = value       a value 0..1 by parameter name; "Viola.on" and the
//                           other section switches by "<Section>.on"
//
// Parameters not listed keep their defaults; programs not given are "Init".
#include "instrument/parameter_table.h"

#include <string>
#include <string_view>

struct TextError {
    int line = 0;
    std::string message;
};

// Reads a source into `bank`, which is made fresh first; `programCount` is
// how many programs the source gave. False with the first error's line.
bool parsePresetText(std::string_view text, SynthBank& bank, int& programCount, TextError& error);

// Programs 0 .. programCount - 1 as source text, each with only the values
// that differ from the defaults. Trailing programs that are "Init" at the
// defaults are summed up in one comment (program 0 is always written).
std::string formatPresetText(const SynthBank& bank, int programCount);
