#pragma once
// Spectral measures for the render tests: the normalised autocorrelation
// and a filter's gain for a sine.
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "tests/support/fourier.h"

// r[lag] / r[0] for lags 0 .. x.size() - 1 (zero-padded, so no wrap-around).
inline std::vector<double> autocorrelation(const std::vector<float>& x) {
    size_t n = 1;
    while (n < 2 * x.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    fourier(a);
    for (auto& v : a) v = std::norm(v);
    fourier(a, true);
    std::vector<double> r(x.size());
    const double zero = a[0].real() > 0.0 ? a[0].real() : 1.0;
    for (size_t i = 0; i < x.size(); ++i) r[i] = a[i].real() / zero;
    return r;
}

// Steady-state gain of a filter (anything with tick(float) -> float) for a
// sine of amplitude 0.5 at hz.
template <class Filter>
double sineGain(Filter filter, double hz, double rate) {
    const int settle = static_cast<int>(rate * 0.1);
    const int measure = static_cast<int>(rate * 0.2);
    double in = 0.0, out = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        const float x = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * n / rate));
        const float y = filter.tick(x);
        if (n < settle) continue;
        in += double(x) * x;
        out += double(y) * y;
    }
    return std::sqrt(out / in);
}
