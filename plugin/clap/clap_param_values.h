#pragma once
// How the catalogue's parameters read on the CLAP side: a continuous
// parameter as its stored value (0 to 1), a stepped or on/off one as its
// step number, which CLAP hosts show and automate as whole numbers.
#include "instrument/parameter_catalogue.h"

#include <clap/id.h>

#include <cmath>

namespace clapshell {

inline bool isParameterId(clap_id id) { return id < clap_id(kParameterCount); }

inline bool isStepped(int32_t index) { return kParameterCatalogue[index].steps > 0; }

inline double largestHostValue(int32_t index) { return isStepped(index) ? kParameterCatalogue[index].steps - 1 : 1.0; }

// The stored value as the host sees it.
inline double hostValueOf(int32_t index, float stored) {
    return isStepped(index) ? double(stepOf(index, stored)) : double(stored);
}

// A host's value as the instrument stores it; NaN stays NaN (the instrument
// refuses it), other values are held to the parameter's range.
inline float storedValueOf(int32_t index, double value) {
    if (std::isnan(value)) return NAN;
    const double top = largestHostValue(index);
    const double held = value < 0.0 ? 0.0 : (value > top ? top : value);
    // A stepped value is truncated, as CLAP defines it.
    return isStepped(index) ? stepValue(index, int32_t(held)) : float(held);
}

} // namespace clapshell
