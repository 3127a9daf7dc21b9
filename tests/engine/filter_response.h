#pragma once
// Filter responses measured by running a sine through a filter, and the
// analogue prototypes they are held against.
#include <cmath>
#include <complex>

// Gain in dB of a per-sample filter at hz: a sine of amplitude 0.5 runs
// through it for a second, and its output is correlated with the input
// over the last half.
template <typename Tick>
double measuredGainDb(Tick tick, double hz, double rate) {
    const int total = static_cast<int>(rate), from = total / 2;
    std::complex<double> in = 0.0, out = 0.0;
    for (int n = 0; n < total; ++n) {
        const double phase = 2.0 * M_PI * hz * n / rate;
        const double x = 0.5 * std::sin(phase);
        const double y = tick(static_cast<float>(x));
        if (n < from) continue;
        const std::complex<double> w = std::polar(1.0, -phase);
        in += x * w;
        out += y * w;
    }
    return 20.0 * std::log10(std::abs(out) / std::abs(in));
}

// Second-order analogue prototypes with quality q, corner at 1, at the
// normalised frequency w (radians per second over the corner).
inline double prototypeHighPassDb(double w, double q) {
    const std::complex<double> s(0.0, w);
    return 20.0 * std::log10(std::abs(s * s / (s * s + s / q + 1.0)));
}
inline double prototypeLowPassDb(double w, double q) {
    const std::complex<double> s(0.0, w);
    return 20.0 * std::log10(std::abs(1.0 / (s * s + s / q + 1.0)));
}

// The frequency of the prototype that a bilinear transform with its corner
// matched at corner Hz maps to hz.
inline double warpedFrequency(double hz, double corner, double rate) {
    return std::tan(M_PI * hz / rate) / std::tan(M_PI * corner / rate);
}

// First-order analogue low-pass and high-pass with the corner at corner Hz.
inline double firstOrderLowPassDb(double hz, double corner) {
    return -10.0 * std::log10(1.0 + (hz / corner) * (hz / corner));
}
inline double firstOrderHighPassDb(double hz, double corner) {
    return -10.0 * std::log10(1.0 + (corner / hz) * (corner / hz));
}
