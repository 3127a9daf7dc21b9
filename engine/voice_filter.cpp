#include "engine/voice_filter.h"

#include <cmath>

namespace {

// At half the sample rate the design puts both poles on the unit circle, and
// above it outside; a note's filter frequency passes there at low rates.
// Frequencies are held below this fraction of the rate, far above any that
// the engine designs at ordinary rates.
constexpr double kHighestFraction = 0.45;

}  // namespace

BiquadCoefficients designBiquad(double frequency, double sampleRate, double q, int type) {
    const double highest = kHighestFraction * sampleRate;
    if (frequency > highest) frequency = highest;
    const double omega = 2.0 * M_PI * frequency / sampleRate;
    const double cosOmega = std::cos(omega);
    const double alpha = std::sin(omega) / (2.0 * q);
    double n0, n1;
    if (type == kVoiceFilterHighPass) {
        n0 = (1.0 + cosOmega) / 2.0;
        n1 = -(1.0 + cosOmega);
    } else {
        n0 = (1.0 - cosOmega) / 2.0;
        n1 = 1.0 - cosOmega;
    }
    const double norm = 1.0 + alpha;
    return {static_cast<float>(n0 / norm), static_cast<float>(n1 / norm), static_cast<float>(n0 / norm),
            static_cast<float>(-2.0 * cosOmega / norm), static_cast<float>((1.0 - alpha) / norm)};
}

void VoiceFilter::design(double frequency, double sampleRate, double q, int type) {
    const BiquadCoefficients c = designBiquad(frequency, sampleRate, q, type);
    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
}
