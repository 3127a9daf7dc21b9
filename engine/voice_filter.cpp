#include "engine/voice_filter.h"

#include <cmath>

void VoiceFilter::design(double frequency, double sampleRate, double q, int type) {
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
    b0 = static_cast<float>(n0 / norm);
    b1 = static_cast<float>(n1 / norm);
    b2 = static_cast<float>(n0 / norm);
    a1 = static_cast<float>(-2.0 * cosOmega / norm);
    a2 = static_cast<float>((1.0 - alpha) / norm);
}
