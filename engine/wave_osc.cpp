/*
 * Computes the note frequencies from which the oscillators' high-pass coefficients are made.
 */
#include "engine/wave_osc.h"

#include <array>
#include <cmath>

namespace {

std::array<float, kWaveOscNoteFreqSize> makeNoteFreq() {
    std::array<float, kWaveOscNoteFreqSize> f{};
    for (int32_t k = 0; k < kWaveOscNoteFreqSize; ++k)
        f[k] = static_cast<float>(8.175798915636872 * std::pow(1.059463094359, k));
    return f;
}

}  // namespace

// Filled at run time during static initialization, so static initializers in other source files
// cannot rely on it.
const std::array<float, kWaveOscNoteFreqSize> waveOscNoteFreq = makeNoteFreq();
