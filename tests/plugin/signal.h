/*
 * Measures level and frequency content over a stretch of samples. peakFrequency finds a pitch by
 * calling powerAt over a range, while rms gives plain level. Callers must keep start + count
 * within the vector, since nothing checks it.
 */
#pragma once
// Measurements on rendered audio.
#include <cmath>
#include <vector>

// Correlates the windowed samples with one frequency, which need not fall on a bin. The result is
// not scaled by count, so compare only equal lengths. count must be at least 2.
inline double powerAt(const std::vector<float>& x, size_t start, size_t count, double hz, double rate) {
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < count; ++n) {
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / (count - 1));  // Hann
        double phase = 2.0 * M_PI * hz * n / rate;
        re += w * x[start + n] * std::cos(phase);
        im -= w * x[start + n] * std::sin(phase);
    }
    return re * re + im * im;
}

// The strongest frequency between lo and hi, refined by a parabola through
// the peak's neighbours on a fine grid.
inline double peakFrequency(const std::vector<float>& x, size_t start, size_t count, double lo, double hi,
                            double rate) {
    // A range of 400 to 480 Hz gives a first grid of 0.2 Hz.
    const int steps = 400;
    double step = (hi - lo) / steps, best = lo, bestPower = -1.0;
    for (int i = 0; i <= steps; ++i) {
        double f = lo + i * step;
        double p = powerAt(x, start, count, f, rate);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    for (int round = 0; round < 3; ++round) {
        // The small constant keeps the logarithm finite on silence.
        double a = std::log(powerAt(x, start, count, best - step, rate) + 1e-30);
        double b = std::log(bestPower + 1e-30);
        double c = std::log(powerAt(x, start, count, best + step, rate) + 1e-30);
        double denominator = a - 2.0 * b + c;
        double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        // Keeps a nearly flat parabola from throwing the estimate beyond its neighbours.
        if (offset > 1.0) offset = 1.0;
        if (offset < -1.0) offset = -1.0;
        best += offset * step;
        step /= 10.0;
        bestPower = powerAt(x, start, count, best, rate);
    }
    return best;
}

inline double rms(const std::vector<float>& x, size_t start, size_t count) {
    double sum = 0.0;
    for (size_t n = start; n < start + count; ++n) sum += double(x[n]) * x[n];
    return std::sqrt(sum / count);
}
