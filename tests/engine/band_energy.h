#pragma once
// Spectra and levels of sampled signals.
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "tests/support/fourier.h"

inline size_t powerOfTwoAtLeast(double samples) {
    size_t n = 1;
    while (static_cast<double>(n) < samples) n <<= 1;
    return n;
}

// The share of the energy of x[from, from + n) (n a power of two, mean
// removed, Hann window) that lies at or above hz.
inline double energyShareAbove(const std::vector<float>& x, size_t from, size_t n, double rate, double hz) {
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i) mean += x[from + i];
    mean /= static_cast<double>(n);
    std::vector<std::complex<double>> bins(n);
    for (size_t i = 0; i < n; ++i)
        bins[i] = (x[from + i] - mean) * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n));
    fourier(bins);
    double total = 0.0, above = 0.0;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double p = std::norm(bins[k]);
        total += p;
        if (static_cast<double>(k) * rate / static_cast<double>(n) >= hz) above += p;
    }
    return total > 0.0 ? above / total : 0.0;
}

// Level in dB of the component at hz, a sine of amplitude 1 giving 0 dB.
inline double componentDb(const std::vector<float>& x, size_t from, size_t n, double hz, double rate) {
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        const double phase = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
        re += w * x[from + i] * std::cos(phase);
        im -= w * x[from + i] * std::sin(phase);
    }
    return 20.0 * std::log10(4.0 * std::sqrt(re * re + im * im) / static_cast<double>(n));
}

inline double rmsDb(const std::vector<float>& x, size_t from, size_t n) {
    double sum = 0.0;
    for (size_t i = from; i < from + n; ++i) sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(n) + 1e-300);
}

inline bool allFinite(const std::vector<float>& x) {
    for (float v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

// 440 * 2^((key - 69) / 12).
inline double keyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }
