// A chord of a shipped program sounds the same at every rate a host sets:
// 44.1 kHz is the reference, and higher rates keep each octave band's level;
// lower rates roll off at the top of their band instead of piling up there.
#include "tests/voicing/program_play.h"

#include "engine/parameter_index.h"

#include <algorithm>
#include <cmath>

namespace {

const std::vector<int32_t> kChord = {48, 55, 60, 64, 67, 72};
constexpr int32_t kVelocity = 80;
constexpr double kSeconds = 1.6;
constexpr double kWindowFrom = 0.5, kWindowLength = 1.0;
// Bands this far under the loudest (the breath noise under the chord's
// lowest key, the air above the tone filter) are not compared.
constexpr double kAudibleRange = 30.0;
constexpr size_t kFirstComparedBand = 2;  // 125 Hz up: the chord's own range
constexpr double kHigherRates[] = {48000.0, 88200.0, 96000.0, 192000.0};

// Every band within this of 44.1 kHz.
constexpr double kSameDb = 1.0;

class SameSound : public ProgramPlayer {
protected:
    int32_t programNamed(const std::string& name) {
        const std::vector<std::string> names = shippedNames();
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int32_t>(at - names.begin());
    }

    // The audible bands from 125 Hz up to `topHz` at every higher rate
    // within kSameDb of the 44.1 kHz render.
    void expectBandsKept(const std::string& name, const std::vector<Setting>& settings, double topHz) {
        const int32_t program = programNamed(name);
        ASSERT_GE(program, 0) << name;
        const std::vector<double> reference = octaveBandLevels(
            play(program, kChord, kVelocity, 44100.0, kSeconds, settings), kWindowFrom, kWindowLength);
        const double loudest = *std::max_element(reference.begin(), reference.end());
        for (size_t r = 0; r < std::size(kHigherRates); ++r) {
            const std::vector<double> levels = octaveBandLevels(
                play(program, kChord, kVelocity, kHigherRates[r], kSeconds, settings), kWindowFrom, kWindowLength);
            for (size_t b = kFirstComparedBand; b < levels.size() && kLowestBandEdge * (2 << b) <= topHz; ++b) {
                if (reference[b] < loudest - kAudibleRange) continue;
                EXPECT_NEAR(levels[b], reference[b], kSameDb)
                    << name << " at " << kHigherRates[r] << " Hz, the band from " << kLowestBandEdge * (1 << b) << " Hz";
            }
        }
    }
};

// The share of a render's last second that lies in the top tenth of its band, in dB.
double topTenthShareDb(const Played& p) {
    size_t n = 1;
    while (static_cast<double>(n) < p.rate) n <<= 1;
    const size_t start = p.left.size() - n;
    std::vector<std::complex<double>> bins(n);
    for (size_t i = 0; i < n; ++i)
        bins[i] = 0.5 * (p.left[start + i] + p.right[start + i]) * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
    fourier(bins);
    double all = 0.0, top = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double e = std::norm(bins[k]);
        all += e;
        if (static_cast<double>(k) * p.rate / static_cast<double>(n) >= 0.45 * p.rate) top += e;
    }
    return 10.0 * std::log10(top / all + 1e-300);
}

}  // namespace

TEST_F(SameSound, HigherRatesKeepEveryOctaveBandOfTheReference) {
    for (const std::string& name : shippedNames()) expectBandsKept(name, {}, kTopBandEdge);
}

TEST_F(SameSound, TheBassAndTheBreathAloneKeepTheirBands) {
    // Heard alone, what the chord covers shows: the bass's feedback loop
    // (its upper harmonics), and the breath noise's level per hertz. Up to
    // 4 kHz, under the shared filters' top octaves.
    constexpr double kBelowHz = 4000.0;
    const std::vector<Setting> upperOff = {
        {kParamViolaSwitch, 0.0f}, {kParamViolinSwitch, 0.0f}, {kParamBrassSwitch, 0.0f}, {kParamHornSwitch, 0.0f}};
    std::vector<Setting> allOff = upperOff;
    allOff.push_back({kParamContrabassSwitch, 0.0f});
    allOff.push_back({kParamCelloSwitch, 0.0f});
    expectBandsKept("Cello Split", upperOff, kBelowHz);
    expectBandsKept("Cello Split", allOff, kBelowHz);
}

TEST_F(SameSound, LowerRatesRollOffInsteadOfPilingUpAtTheTop) {
    // The tone filter's old form rose at half the rate: at 22.05 kHz the top
    // tenth of the band held most of the energy.
    for (const char* name : {"Ensemble Strings", "Brass Section", "Wavetable Strings"}) {
        const int32_t program = programNamed(name);
        ASSERT_GE(program, 0) << name;
        for (double rate : {16000.0, 22050.0, 32000.0})
            EXPECT_LT(topTenthShareDb(play(program, kChord, kVelocity, rate, kSeconds)), -40.0) << name << " at " << rate;
    }
}
