// Folded harmonics: in every waveform mode (the feedback sine, the wavetable
// and the squared feedback) every key up
// to the top keeps the harmonics below half the rate and drops those above,
// so nothing folds back into the audio band.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <ostream>

#include "voice_render.h"

namespace {

constexpr int kModeSine = 0;
constexpr int kModeWave = 1;
constexpr int kModeSquared = 2;
constexpr double kMinAliasDistanceDb = 50.0;

// Blackman-Harris (four terms): sidelobes near -92 dB, a main lobe four bins wide.
double blackmanHarris(size_t i, size_t n) {
    const double x = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
}

struct AliasMeasure {
    double strongestHarmonicDb;
    double strongestAliasDb;
    double aliasHz;
};

// The strongest bin near a multiple of f0 against the strongest elsewhere
// (above 20 Hz, where the start of the note leaves nothing).
AliasMeasure measureAliases(const std::vector<float>& x, size_t from, size_t n, double f0, double rate) {
    std::vector<std::complex<double>> bins(n);
    for (size_t i = 0; i < n; ++i) bins[i] = x[from + i] * blackmanHarris(i, n);
    fourier(bins);
    const double binHz = rate / static_cast<double>(n);
    const double guardHz = 8.0 * binHz;
    AliasMeasure m{-400.0, -400.0, 0.0};
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double db = 10.0 * std::log10(std::norm(bins[k]) + 1e-300);
        const double nearest = std::max(1.0, std::round(hz / f0)) * f0;
        if (std::fabs(hz - nearest) <= guardHz) {
            m.strongestHarmonicDb = std::max(m.strongestHarmonicDb, db);
        } else if (hz > 20.0 && db > m.strongestAliasDb) {
            m.strongestAliasDb = db;
            m.aliasHz = hz;
        }
    }
    return m;
}

// The sounding pitch of a key on the voice stage (signal A; the violins
// add the even harmonics): the top keys sound an octave lower.
double soundingHz(int key) { return keyHz(key <= 96 ? key : key - 12); }

struct AliasCase {
    int mode;
    double rate;
};

void PrintTo(const AliasCase& c, std::ostream* os) { *os << "mode " << c.mode << " at " << c.rate << " Hz"; }

class VoiceAliases : public ::testing::TestWithParam<AliasCase> {};

TEST_P(VoiceAliases, StayFiftyDecibelsUnderTheStrongestHarmonic) {
    const AliasCase c = GetParam();
    RenderRig rig;
    if (c.rate != 44100.0) setHostRate(rig, c.rate);
    rig.synth->engine.waveformMode = c.mode;
    for (int key : {36, 48, 60, 72, 79, 84, 91, 96, 103, 108}) {
        rig.synth->flushVoices();
        handleNote(rig.synth->engine, key, 100, true);
        const size_t from = static_cast<size_t>(0.05 * c.rate), n = powerOfTwoAtLeast(0.7 * c.rate);
        const std::vector<float> y = voiceStage(rig, from + n);
        handleNote(rig.synth->engine, key, 0, false);
        const AliasMeasure m = measureAliases(y, from, n, soundingHz(key), c.rate);
        EXPECT_LE(m.strongestAliasDb - m.strongestHarmonicDb, -kMinAliasDistanceDb)
            << "mode " << c.mode << " at " << c.rate << " Hz, key " << key << ": a fold at " << m.aliasHz << " Hz";
        // The harmonics below half the rate stay: the strongest is the
        // voice's own level, not a remnant.
        EXPECT_GT(m.strongestHarmonicDb, m.strongestAliasDb + kMinAliasDistanceDb) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndRates, VoiceAliases,
                         ::testing::Values(AliasCase{kModeSine, 44100.0}, AliasCase{kModeSine, 48000.0},
                                           AliasCase{kModeWave, 44100.0}, AliasCase{kModeWave, 48000.0},
                                           AliasCase{kModeSquared, 44100.0}, AliasCase{kModeSquared, 48000.0}));

}  // namespace
