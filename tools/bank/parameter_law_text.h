#pragma once
// A parameter's law told in words, from the catalogue and the instrument's
// own value text, for the parameter document and the LV2 port comments.
#include <string>

// "0 gives 0.000 s, 0.5 gives 0.625 s, 1 gives 10.000 s" for a law with a
// unit; "0 to 100 %" for a plain share; every step with its value
// ("Off at 0, On at 1") for a switch or a selector.
std::string parameterLawText(int index);
// The value in the units of its law ("0.625 s", "Below A3 (57)").
std::string parameterValueWords(int index, float value);
// A value as the docs and descriptions print it: the shortest decimal that
// reads back as the same float ("0.5", "0.42857143", "1"), so a step's value
// copied from the docs selects that step.
std::string shortNumber(float value);
