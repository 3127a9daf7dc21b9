#pragma once
// docs/parameters.md, made from the parameter catalogue: every parameter's
// names, range and law in real units, default and what it does.
#include <string>

std::string parameterDocument();
