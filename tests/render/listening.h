#pragma once
// Measures of a render as a listener hears it: levels over windows and the
// largest steps of a signal against its own steady steps.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

inline double rmsOf(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

inline double decibels(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-300)); }

// The largest second difference in [from, from + count): a click, a zipper
// or a step in a delay stands out against a smooth signal's own curvature.
inline double largestBend(const std::vector<float>& x, size_t from, size_t count) {
    double largest = 0.0;
    for (size_t i = std::max<size_t>(from, 2); i < from + count && i < x.size(); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(x[i]) - 2.0 * x[i - 1] + x[i - 2]));
    return largest;
}

// The largest first difference in [from, from + count).
inline double largestStep(const std::vector<float>& x, size_t from, size_t count) {
    double largest = 0.0;
    for (size_t i = std::max<size_t>(from, 1); i < from + count && i < x.size(); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return largest;
}

// The largest second difference in [from, from + count) against the level
// around it (the RMS of `window` samples centred on it): a step in a gain
// stands out however loud the sound is on either side.
inline double largestRelativeBend(const std::vector<float>& x, size_t from, size_t count, size_t window) {
    std::vector<double> energy(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i) energy[i + 1] = energy[i] + static_cast<double>(x[i]) * x[i];
    double largest = 0.0;
    for (size_t i = std::max<size_t>(from, std::max<size_t>(2, window / 2)); i < from + count && i + window / 2 < x.size();
         ++i) {
        const double level = std::sqrt((energy[i + window / 2] - energy[i - window / 2]) / static_cast<double>(window));
        if (level <= 0.0) continue;
        const double bend = std::fabs(static_cast<double>(x[i]) - 2.0 * x[i - 1] + x[i - 2]);
        largest = std::max(largest, bend / level);
    }
    return largest;
}
