#pragma once
// The CONSTANTS element: a list of statements that define skin variables.
#include "skin/expression.h"

#include <string_view>

// Evaluates each statement of `text` (cut at ',', CR and LF) into the table.
// A bare name is numbered one above the last good result. A failing
// statement is shown to the user and skipped.
void evaluateConstants(SkinVariableTable& table, std::string_view text);
