#pragma once
// The preset source read from a file, and the one-line errors the tools that
// read it print ("FILE:LINE: error: ...", or without the line).
#include "instrument/parameter_table.h"

#include <string>

void printToolError(const std::string& path, int line, const std::string& message);

// Reads and parses a preset source file into `bank`; on failure prints why
// and returns false.
bool readPresetSource(const std::string& path, SynthBank& bank, int& programCount);
