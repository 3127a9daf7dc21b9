// The ensemble chorus heard at every rate a host sets: 44.1 kHz is the reference.
#include "render/chorus.h"
#include "tests/support/fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kSeconds = 5.0;
constexpr double kSettled = 1.0;  // the taps have swept and filled
constexpr double kLowestEdgeHz = 1000.0;
constexpr int kBands = 4;  // 1 to 16 kHz

// Power in the octave bands from 1 kHz up, of a Hann-windowed stretch.
std::vector<double> bandPowers(const std::vector<float>& x, double rate) {
    const size_t start = static_cast<size_t>(kSettled * rate);
    const size_t span = x.size() - start;
    size_t n = 1;
    while (n < span) n <<= 1;
    std::vector<std::complex<double>> bins(n);
    for (size_t i = 0; i < span; ++i)
        bins[i] = x[start + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(span)));
    fourier(bins);
    std::vector<double> power(kBands, 0.0);
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
        const int band = static_cast<int>(std::floor(std::log2(hz / kLowestEdgeHz)));
        if (band >= 0 && band < kBands) power[band] += std::norm(bins[k]);
    }
    return power;
}

// The chorus's gain (dB) per octave band for white noise, the shipped
// ensemble settings, both outputs summed.
std::vector<double> ensembleBandGains(double rate) {
    auto chorus = std::make_unique<Chorus>();
    EXPECT_TRUE(chorus->create(rate));
    chorus->setOn(1.0f);
    chorus->setDepthSlow(0.61f);
    chorus->setDepthFast(0.23f);
    chorus->setWidth(0.52f);
    chorus->setSpread(0.79f);
    chorus->setDryAdd(0.46f);
    const size_t total = static_cast<size_t>(kSeconds * rate);
    std::vector<float> in(total), out(total);
    uint32_t seed = 7;
    for (size_t i = 0; i < total; ++i) {
        seed = seed * 1664525u + 1013904223u;
        in[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.2f;
        float frame[2] = {in[i], in[i]};
        chorus->process(frame);
        out[i] = 0.5f * (frame[0] + frame[1]);
    }
    const std::vector<double> a = bandPowers(in, rate), b = bandPowers(out, rate);
    std::vector<double> gains;
    for (int k = 0; k < kBands; ++k) gains.push_back(10.0 * std::log10(b[k] / a[k]));
    return gains;
}

} // namespace

TEST(ChorusRates, TheEnsembleKeepsItsHighsAtEveryRate) {
    // The taps' linear interpolation loses the highs by the fraction of a
    // sample, a shorter time at a higher rate: the 8-16 kHz octave came out
    // 1.2 dB brighter at 96 kHz and 1.4 dB at 192 kHz than at 44.1 kHz.
    constexpr double kToleranceDb = 0.3;
    const std::vector<double> reference = ensembleBandGains(44100.0);
    for (double rate : {48000.0, 88200.0, 96000.0, 192000.0}) {
        const std::vector<double> gains = ensembleBandGains(rate);
        for (int k = 0; k < kBands; ++k)
            EXPECT_NEAR(gains[k], reference[k], kToleranceDb)
                << rate << " Hz, the band from " << kLowestEdgeHz * (1 << k) << " Hz";
    }
}
