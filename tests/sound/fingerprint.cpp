/*
 * Measures a stereo render as third-octave band levels over time, stores that table as text, reads
 * it back, and lists where two tables differ. The analysis takes a Hann-windowed transform at a
 * fixed hop and sums bin power per band. The band layout follows from the sample rate, so tables
 * can be matched level by level once rate, hop, window, bands and frame count agree. Text keeps
 * one decimal and writes the floor as a mark, which parsing turns back into the floor value.
 * Comparison relies on rows as wide as the band list, which analysis and parsing both ensure.
 */
#include "tests/sound/fingerprint.h"

#include "tests/support/fourier.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>

namespace sound {
namespace {

// Long enough that bins lie about 6 Hz apart, so the lowest bands hold some.
constexpr double kWindowSeconds = 0.17;
constexpr double kLowestCentre = 25.0;
// Third-octave centres are 1 kHz * 2^(k/3), named by the nominal series.
constexpr double kBandsPerOctave = 3.0;
constexpr const char* kNominal[] = {"1", "1.25", "1.6", "2", "2.5", "3.15", "4", "5", "6.3", "8"};
constexpr const char* kFloorText = ".";
constexpr const char* kChannelSeparator = "|";
constexpr const char* kChannelNames[] = {"left", "right"};

// Doubles up to the first power of two that covers kWindowSeconds: 44100 Hz needs 7497 samples and
// gets 8192, 96000 Hz needs 16320 and gets 16384.
int32_t windowFor(int32_t sampleRate) {
    int32_t n = 1;
    while (n < kWindowSeconds * sampleRate) n <<= 1;
    return n;
}

// The remainder picks the mantissa and the rest the power of ten. C++ remainders keep the sign of
// k, hence the shift into 0 to 9: k = -16 gives step 4 and decade -2, so 2.5 * 10, printed as 25,
// while k = 1 gives 1.25k.
std::string nominalName(int k) {
    // k = 10 * decade + step, counted from 1 kHz
    int step = ((k % 10) + 10) % 10;
    int decade = (k - step) / 10;
    std::string mantissa = kNominal[step];
    double value = std::stod(mantissa) * std::pow(10.0, 3 + decade);
    char text[16];
    if (value >= 1000.0)
        std::snprintf(text, sizeof text, "%gk", value / 1000.0);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Neighbouring bands meet at an edge, and both edges are rounded up to a bin, so the half-open bin
// ranges follow on without sharing a bin. A band too narrow to hold one is left out.
std::vector<Band> bandsFor(int32_t sampleRate, int32_t window) {
    std::vector<Band> bands;
    const double binHz = double(sampleRate) / window;
    const double nyquist = sampleRate / 2.0;
    // 3 * log2(0.025) is -15.97, so k starts at -16, whose exact centre is 24.8 Hz. At 44100 Hz
    // its edges, 22.1 and 27.8 Hz, round up to bins 5 and 6, which leaves bin 5 alone.
    int k = int(std::lround(kBandsPerOctave * std::log2(kLowestCentre / 1000.0)));
    for (;; ++k) {
        const double centre = 1000.0 * std::pow(2.0, k / kBandsPerOctave);
        const double low = centre * std::pow(2.0, -0.5 / kBandsPerOctave);
        const double high = std::min(nyquist, centre * std::pow(2.0, 0.5 / kBandsPerOctave));
        // The loop's one exit: a band that would begin at or above the Nyquist frequency. At 44100
        // Hz the last band is 20k, which begins near 17960 Hz and is cut at 22050.
        if (low >= nyquist) break;
        Band band{nominalName(k), int(std::ceil(low / binHz)), int(std::ceil(high / binHz))};
        band.endBin = std::min(band.endBin, window / 2 + 1);
        if (band.endBin > band.firstBin) bands.push_back(band);
    }
    return bands;
}

// The tiny addend keeps log10 away from zero: digital silence comes to -300 dB and is then raised
// to the floor, instead of being minus infinity.
float levelDb(double meanSquare) { return float(std::max(kFloorDb, 10.0 * std::log10(meanSquare + 1e-30))); }

// Reads as silence outside the sound. Frames near either end need this, since the window of frame
// 0 begins n / 2 samples before the first one.
double sampleAt(const std::vector<float>& x, int64_t i) {
    return i >= 0 && i < int64_t(x.size()) ? double(x[size_t(i)]) : 0.0;
}

// Rounding shifts a level by up to 0.05 dB, half of kToleranceDb, so a table read back is close to
// the computed one but not equal to it.
std::string formatLevel(float dB) {
    if (dB <= kFloorDb) return kFloorText;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", double(dB));
    return text;
}

} // namespace

Fingerprint fingerprint(const Stereo& sound, int32_t sampleRate) {
    Fingerprint print;
    print.sampleRate = sampleRate;
    // 882 samples at 44100 Hz, 1920 at 96000 Hz.
    print.hop = int32_t(std::lround(kFrameSeconds * sampleRate));
    print.window = windowFor(sampleRate);
    const std::vector<Band> bands = bandsFor(sampleRate, print.window);
    for (const Band& band : bands) print.bands.push_back(band.name);

    const int n = print.window;
    std::vector<double> hann(static_cast<size_t>(n));
    double windowPower = 0.0;
    for (int i = 0; i < n; ++i) {
        // Dividing by n, not n - 1, puts the peak of 1 at index n / 2, which is the sample at the
        // frame's own time.
        hann[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
        windowPower += hann[size_t(i)] * hann[size_t(i)];
    }
    // Mean square of the band: twice the positive bins' power, over the window's.
    const double scale = 2.0 / (double(n) * windowPower);
    // The left channel sets the number of frames; where the right one is shorter, sampleAt fills
    // in zeros.
    const int64_t length = int64_t(sound.left.size());
    std::vector<std::complex<double>> z(static_cast<size_t>(n));
    for (int64_t centre = 0; centre < length; centre += print.hop) {
        // Both channels in one transform: left real, right imaginary.
        const int64_t start = centre - n / 2;
        for (int i = 0; i < n; ++i)
            z[size_t(i)] = hann[size_t(i)] * std::complex<double>(sampleAt(sound.left, start + i),
                                                                  sampleAt(sound.right, start + i));
        fourier(z);
        std::vector<float> rows[2];
        for (const Band& band : bands) {
            double power[2] = {0.0, 0.0};
            for (int b = band.firstBin; b < band.endBin; ++b) {
                // Bins b and n - b of a real signal are conjugates, so half of a + c is the left
                // spectrum and half of a - c is i times the right one. The factor i leaves the
                // magnitude alone, so norm needs no correction. The remainder sends bin 0 to
                // itself instead of one past the end.
                const std::complex<double> a = z[size_t(b)], c = std::conj(z[size_t((n - b) % n)]);
                power[0] += std::norm((a + c) * 0.5);
                power[1] += std::norm((a - c) * 0.5);
            }
            for (int ch = 0; ch < 2; ++ch) rows[ch].push_back(levelDb(power[ch] * scale));
        }
        for (int ch = 0; ch < 2; ++ch) print.levels[ch].push_back(std::move(rows[ch]));
    }
    return print;
}

// The bands line has to come before the rows, because parseFingerprint checks the width of a row
// against the bands read so far.
std::string formatFingerprint(const Fingerprint& print, const std::string& heading) {
    std::ostringstream out;
    out << "# " << heading << "\n"
        << "# Rows: frames " << int(kFrameSeconds * 1000.0) << " ms apart (a " << print.window
        << "-sample Hann window centred on each), time in seconds first.\n"
        << "# Columns: third-octave bands, left channel " << kChannelSeparator
        << " right channel; level in dB, \"" << kFloorText << "\" at or below " << kFloorDb << " dB.\n"
        << "# Rewritten by ./run approve-sound.\n";
    out << "rate " << print.sampleRate << " hop " << print.hop << " window " << print.window << "\n";
    out << "bands";
    for (const std::string& band : print.bands) out << ' ' << band;
    out << "\n";
    const size_t frames = print.levels[0].size();
    for (size_t f = 0; f < frames; ++f) {
        char time[16];
        // Derived from the frame index, so rounding does not add up: frame 3 at 44100 Hz is 3 *
        // 882 / 44100 = 0.06. Parsing drops the time and goes by row order.
        std::snprintf(time, sizeof time, "%.2f", double(f) * print.hop / print.sampleRate);
        out << time;
        for (int ch = 0; ch < 2; ++ch) {
            if (ch) out << ' ' << kChannelSeparator;
            for (float dB : print.levels[ch][f]) out << ' ' << formatLevel(dB);
        }
        out << "\n";
    }
    return out.str();
}

// On false, error holds the reason and print whatever was read up to that point.
bool parseFingerprint(const std::string& text, Fingerprint& print, std::string& error) {
    print = Fingerprint();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "rate") {
            std::string hop, window;
            words >> print.sampleRate >> hop >> print.hop >> window >> print.window;
            continue;
        }
        if (first == "bands") {
            for (std::string band; words >> band;) print.bands.push_back(band);
            continue;
        }
        std::vector<float> rows[2];
        int ch = 0;
        for (std::string word; words >> word;) {
            if (word == kChannelSeparator) {
                ++ch;
                continue;
            }
            char* end = nullptr;
            const double value = word == kFloorText ? kFloorDb : std::strtod(word.c_str(), &end);
            // A second separator takes ch to 2, which has to be caught before rows[ch] is used.
            // The floor mark leaves end null, so it is ruled out before end is read. A word such
            // as -12.3x is refused because end stops at the x.
            if (ch > 1 || (word != kFloorText && (end == word.c_str() || *end))) {
                error = "line " + std::to_string(lineNumber) + ": not a row of levels";
                return false;
            }
            rows[ch].push_back(float(value));
        }
        if (rows[0].size() != print.bands.size() || rows[1].size() != print.bands.size()) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(rows[0].size()) + " and " +
                    std::to_string(rows[1].size()) + " levels for " + std::to_string(print.bands.size()) + " bands";
            return false;
        }
        for (int c = 0; c < 2; ++c) print.levels[c].push_back(std::move(rows[c]));
    }
    // Catches text without its header lines, such as an empty file, where the fields still hold
    // the zeros of the reset.
    if (print.sampleRate <= 0 || print.hop <= 0 || print.bands.empty()) {
        error = "no rate, hop or band line";
        return false;
    }
    return true;
}

Comparison compareFingerprints(const Fingerprint& reference, const Fingerprint& now) {
    Comparison result;
    // The mismatch checks come before the loops because these index both tables with the same
    // frame and band. On a mismatch, compared stays 0 and moves stays empty.
    if (reference.sampleRate != now.sampleRate || reference.hop != now.hop || reference.window != now.window ||
        reference.bands != now.bands) {
        result.mismatch = "the analysis differs (rate, frame, window or bands)";
        return result;
    }
    if (reference.levels[0].size() != now.levels[0].size()) {
        result.mismatch = "the render lasts " + std::to_string(now.levels[0].size()) + " frames, the reference " +
                          std::to_string(reference.levels[0].size());
        return result;
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (size_t f = 0; f < now.levels[ch].size(); ++f) {
            for (size_t b = 0; b < now.bands.size(); ++b) {
                const double from = std::max(kFloorDb, double(reference.levels[ch][f][b]));
                const double to = std::max(kFloorDb, double(now.levels[ch][f][b]));
                // A band that rises from the floor to -85.0 dB does count, as a move of 5 dB.
                if (from <= kFloorDb && to <= kFloorDb) continue;
                ++result.compared;
                if (std::fabs(to - from) > kToleranceDb)
                    result.moves.push_back({double(f) * now.hop / now.sampleRate, ch, now.bands[b], from, to});
            }
        }
    }
    // Ties keep the loop's order: channel, then time, then band.
    std::stable_sort(result.moves.begin(), result.moves.end(), [](const Move& a, const Move& b) {
        return std::fabs(a.to - a.from) > std::fabs(b.to - b.from);
    });
    return result;
}

std::string describeMove(const Move& move) {
    char text[160];
    std::snprintf(text, sizeof text, "at %.2f s, %s %sHz: %.1f dB -> %.1f dB (%+.2f dB)", move.seconds,
                  kChannelNames[move.channel], move.band.c_str(), move.from, move.to, move.to - move.from);
    return text;
}

} // namespace sound
