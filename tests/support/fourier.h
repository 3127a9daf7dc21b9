#pragma once
// In-place radix-2 transform of sampled signals, for the spectral tests.
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

// The size is a power of two; the inverse is scaled by 1/n.
inline void fourier(std::vector<std::complex<double>>& x, bool inverse = false) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = 2.0 * M_PI / static_cast<double>(length) * (inverse ? 1.0 : -1.0);
        const std::complex<double> step = std::polar(1.0, angle);
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> u = x[i + k], v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& v : x) v /= static_cast<double>(n);
}
