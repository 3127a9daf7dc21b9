#include "render/tone_stage.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "render/least_squares.h"

namespace {
constexpr double kHpCubeScale = 8100.0;
constexpr double kHpBaseHz = 98.0;
constexpr double kHpSecondRatio = 0.14625850319862366;
// The filters' step per pass: with their damping they ring without end above
// about 1.6, which the top of the "HP" range reaches below about 32 kHz.
// 44.1 kHz and above never come near it.
constexpr double kToneMaxStep = 1.2;
constexpr double kToneHalfTurn = 1.5707963267948966;

constexpr double kToneReferenceRate = 44100.0;
// The band mix matches the 44.1 kHz answer on this grid of frequencies.
constexpr double kMixLowestHz = 20.0;
constexpr double kMixHighestHz = 16000.0;
constexpr double kMixStepsPerOctave = 3.0;
// Keeps the weight (one over the stage's gain squared) finite in its notch.
constexpr double kMixWeightFloor = 1e-3;
// Above this rate the grid's angles are too small for the fit to resolve;
// the stage keeps its poles and takes its bands as they are.
constexpr double kMixHighestRate = 768000.0;

// A filter's step f and damping k for one pass.
struct ToneTuning {
    double f;
    double k;
};

// The step as designed at 44.1 kHz, and the damping.
ToneTuning referenceTuning(double hz) {
    const double f = kToneFrequencyScale * hz / kToneReferenceRate;
    return {f < kToneMaxStep ? f : kToneMaxStep, kToneDamping};
}

// Above 44.1 kHz, the step and damping whose poles sit in Hz where the
// 44.1 kHz design's do: a pass's poles are r e^(+-i theta) with
// r^2 = 1 - f k and 2 r cos(theta) = 2 - f^2 - f k, and the same poles in Hz
// are r^s e^(+-i s theta) with s = 44.1 kHz / fs. Holding the damping and
// scaling the step alone moves the resonance down by up to 0.7 %.
// Below 44.1 kHz the step that keeps the resonance's angle (each pass is half
// a sample of a filter whose step is 2 sin(pi f / (2 fs))), with the damping
// held.
ToneTuning toneTuning(double hz, double sampleRate) {
    const ToneTuning reference = referenceTuning(hz);
    if (sampleRate == kToneReferenceRate) return reference;
    const double scale = kToneReferenceRate / sampleRate;
    const double f0 = reference.f, k0 = reference.k;
    if (sampleRate > kToneReferenceRate) {
        // 1 - r and f^2 = (1 - r)^2 + 4 r sin^2(theta / 2), which keep their
        // digits however close to 1 the poles come.
        const double angle = std::acos((2.0 - f0 * f0 - f0 * k0) / (2.0 * std::sqrt(1.0 - f0 * k0))) * scale;
        const double gap = -std::expm1(0.5 * std::log1p(-f0 * k0) * scale);
        const double radius = 1.0 - gap;
        const double half = std::sin(0.5 * angle);
        const double f = std::sqrt(gap * gap + 4.0 * radius * half * half);
        const double k = gap * (1.0 + radius) / f;
        if (f > 0.0 && std::isfinite(k)) return {f, k};
    }
    const double half = f0 < 2.0 ? std::asin(0.5 * f0) : kToneHalfTurn;
    const double angle = half * scale;
    const double f = angle < kToneHalfTurn ? 2.0 * std::sin(angle) : 2.0;
    return {f < kToneMaxStep ? f : kToneMaxStep, k0};
}

using Complex = std::complex<double>;

// The first filter's signals, per unit of its input at w radians per
// sample: the low band and band-pass after the first pass, the high band
// after the second. A pass takes s = (lp, bp) to A s + (0, f) u, so a sample
// takes s to M s + q u with M = A^2 and q = (A + I)(0, f).
struct ToneBands {
    Complex low, band, high;
};

ToneBands toneBands(ToneTuning t, double w) {
    const double f = t.f, k = t.k;
    const double a10 = -f, a11 = 1.0 - f * f - f * k;
    const double m00 = 1.0 + f * a10, m01 = f + f * a11, m10 = a10 + a11 * a10, m11 = a10 * f + a11 * a11;
    const double q0 = f * f, q1 = a11 * f + f;
    const Complex z = std::polar(1.0, w);
    const Complex det = (z - m00) * (z - m11) - m01 * m10;
    // The state before the sample, (z I - M)^-1 q.
    const Complex s0 = ((z - m11) * q0 + m01 * q1) / det;
    const Complex s1 = (m10 * q0 + (z - m00) * q1) / det;
    ToneBands b;
    b.low = s0 + f * s1;
    b.band = a10 * s0 + a11 * s1 + f;
    b.high = 1.0 - f * (f + k) - (1.0 + (f + k) * a10) * s0 - (f + (f + k) * a11) * s1;
    return b;
}

// The second filter's high band, per unit of its input at w radians per
// sample: one pass a sample, s to A s + (0, f) u, and the band taken from
// the state before it, u - lp - (f + k) bp.
Complex secondHigh(ToneTuning t, double w) {
    const double f = t.f, k = t.k;
    const double a10 = -f, a11 = 1.0 - f * f - f * k;
    const Complex z = std::polar(1.0, w);
    const Complex det = (z - 1.0) * (z - a11) - f * a10;
    const Complex s0 = f * f / det;
    const Complex s1 = (z - 1.0) * f / det;
    return 1.0 - s0 - (f + k) * s1;
}

double angleAt(double hz, double rate) { return 2.0 * std::numbers::pi * hz / rate; }

// The second filter's input gain: its passband rises with its step (by about
// f k / 2), so at another rate its poles alone do not keep its level. The
// gain that matches the 44.1 kHz answer best over the grid.
double secondGain(ToneTuning reference, ToneTuning tuning, double sampleRate) {
    double cross = 0.0, own = 0.0;
    for (double hz = kMixLowestHz; hz <= kMixHighestHz; hz *= std::exp2(1.0 / kMixStepsPerOctave)) {
        const Complex want = secondHigh(reference, angleAt(hz, kToneReferenceRate));
        const Complex have = secondHigh(tuning, angleAt(hz, sampleRate));
        cross += (std::conj(have) * want).real();
        own += std::norm(have);
    }
    const double g = cross / own;
    return std::isfinite(g) && g > 0.0 ? kToneGain * g : kToneGain;
}

// The mix whose bands answer in Hz as the 44.1 kHz bands do, weighted by the
// stage's own answer there, so that its notch is kept as closely as the rest.
ToneBandMix bandMix(ToneTuning reference, ToneTuning tuning, double sampleRate) {
    // Each band as a weighted least-squares mix of three of the filter's signals.
    LeastSquares<3> low(3), high(3);
    for (double hz = kMixLowestHz; hz <= kMixHighestHz; hz *= std::exp2(1.0 / kMixStepsPerOctave)) {
        const ToneBands want = toneBands(reference, angleAt(hz, kToneReferenceRate));
        const ToneBands have = toneBands(tuning, angleAt(hz, sampleRate));
        const double gain = std::abs(0.5 + kToneGain * (0.25 * want.low + 0.5 * want.high));
        const double weight = 1.0 / (gain * gain + kMixWeightFloor);
        const Complex lowColumns[3] = {have.low, have.band, 1.0};
        const Complex highColumns[3] = {have.high, have.band, 1.0};
        low.add(lowColumns, want.low, weight);
        high.add(highColumns, want.high, weight);
    }
    ToneBandMix mix;
    double a[3], b[3];
    if (!low.solve(a) || !high.solve(b)) return mix;
    mix.lowFromLow = a[0];
    mix.lowFromBand = a[1];
    mix.lowFromInput = a[2];
    mix.highFromHigh = b[0];
    mix.highFromBand = b[1];
    mix.highFromInput = b[2];
    mix.used = true;
    return mix;
}
}

void ToneStage::configure(double sampleRate) {
    lp1 = hp1 = bp1 = 0.0;
    lp2 = hp2 = bp2 = 0.0;
    g1 = g2 = kToneGain;
    sampleRate1 = sampleRate;
    sampleRate2 = sampleRate;
    tune(kToneFirstHz, kToneSecondHz);
}

void ToneStage::retune(double h) {
    double x = h * h * h * kHpCubeScale + kHpBaseHz;
    tune(x, kToneSecondHz + kHpSecondRatio * x);
}

void ToneStage::tune(double firstHz, double secondHz) {
    const ToneTuning first = toneTuning(firstHz, sampleRate1);
    const ToneTuning second = toneTuning(secondHz, sampleRate2);
    f1 = first.f;
    k1 = first.k;
    f2 = second.f;
    k2 = second.k;
    const auto mixed = [](double rate) { return rate > kToneReferenceRate && rate <= kMixHighestRate; };
    mix = mixed(sampleRate1) ? bandMix(referenceTuning(firstHz), first, sampleRate1) : ToneBandMix{};
    g2 = mixed(sampleRate2) ? secondGain(referenceTuning(secondHz), second, sampleRate2) : kToneGain;
}
