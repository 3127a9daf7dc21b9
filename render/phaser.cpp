#include "render/phaser.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {
constexpr double kFixedFractionScale = 4294967295.0;  // 2^32 - 1, as the sweep was tuned
constexpr double kFixedOne = 4294967296.0;
constexpr double kCenterScale = 1152.0;
constexpr double kCenterBase = 768.0;
constexpr double kWidthScale = 512.0;
constexpr double kRateScale = 9.99;
constexpr double kRateBase = 0.1;
// The pre-filter above 44.1 kHz matches the 44.1 kHz gain here: within
// 0.1 dB up to it, where the design is 30 dB and more under its passband.
constexpr double kPreFilterMatchHz = 12000.0;

// Above this rate a delay element is one 44.1 kHz sample long; below, one
// sample (the interpolator needs a whole sample before its own).
constexpr double kPhaserLongElementRate = 1.5 * kPhaserReferenceRate;

// A stage's coefficient for the table entry at `hz`, at `rate`. At 44.1 kHz
// the entry's e = pi hz / fs (clamped at the Nyquist frequency) is the
// tangent of half the stage's 90-degree angle. With elements of one sample
// at another rate the stage keeps that 90-degree point in Hz (an angle
// scaled by 44.1 kHz / fs), held below the one the clamp gives at the
// Nyquist frequency; with elements of a 44.1 kHz sample it keeps its 44.1 kHz
// coefficient.
double allpassCoefficient(double hz, double rate) {
    const double nyquist = 0.5 * kPhaserReferenceRate;
    double e = std::numbers::pi * std::fmin(hz, nyquist) / kPhaserReferenceRate;
    if (rate != kPhaserReferenceRate && rate < kPhaserLongElementRate) {
        const double highest = std::atan(0.5 * std::numbers::pi);
        e = std::tan(std::fmin(std::atan(e) * kPhaserReferenceRate / rate, highest));
    }
    return (1.0 - e) / (1.0 + e);
}

// The delay element at `rate`: one 44.1 kHz sample, D = fs / 44.1 kHz
// samples, as n whole ones and an interpolator for d = D - n in [0.5, 1.5),
// eta = (1 - d) / (1 + d). Nearer 44.1 kHz one sample, and the loop's
// stretched by D - 1 (none at or below 44.1 kHz).
PhaserElement elementFor(double rate) {
    const double samples = rate / kPhaserReferenceRate;
    PhaserElement e;
    if (rate < kPhaserLongElementRate) {
        e.loopFraction = static_cast<float>(std::fmax(samples - 1.0, 0.0));
        return e;
    }
    e.whole = static_cast<int>(std::floor(samples - 0.5));
    const double d = samples - e.whole;
    e.eta = static_cast<float>((1.0 - d) / (1.0 + d));
    return e;
}

// A pole of the 44.1 kHz design at `rate`, at the same place in Hz.
std::complex<double> poleAt(std::complex<double> pole, double rate) {
    return std::exp(std::log(pole) * (kPhaserReferenceRate / rate));
}

// |1 + a1 z^-1 + a2 z^-2| and |b0 + b1 z^-1 + b2 z^-2| at `w` radians per sample.
double polynomialGain(double c0, double c1, double c2, double w) {
    const std::complex<double> z = std::polar(1.0, -w);
    return std::abs(c0 + z * (c1 + z * c2));
}

double biquadGain(const BiquadCoefficients& c, double w) {
    return polynomialGain(c.b0, c.b1, c.b2, w) / polynomialGain(1.0, c.a1, c.a2, w);
}

double radiansPerSample(double hz, double rate) { return 2.0 * std::numbers::pi * hz / rate; }
}

BiquadCoefficients phaserPreFilterDesign(double hz, double rate, double q) {
    const BiquadCoefficients reference = designBiquad(hz, kPhaserReferenceRate, q, kVoiceFilterLowPass);
    if (rate == kPhaserReferenceRate) return reference;
    const BiquadCoefficients own = designBiquad(hz, rate, q, kVoiceFilterLowPass);
    if (rate < kPhaserReferenceRate || rate > kPhaserMaxRate) return own;
    // The poles of z^2 + a1 z + a2; real ones must both be positive to have a place in Hz.
    const double a1 = reference.a1, a2 = reference.a2;
    const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2));
    const std::complex<double> p1 = 0.5 * (-a1 + root), p2 = 0.5 * (-a1 - root);
    if (root.imag() == 0.0 && !(p1.real() > 0.0 && p2.real() > 0.0)) return own;
    const std::complex<double> m1 = poleAt(p1, rate), m2 = poleAt(p2, rate);
    const double c1 = -(m1 + m2).real(), c2 = (m1 * m2).real();
    // Zeros on the unit circle, g (1 + beta z^-1 + z^-2): unity at DC and the
    // reference's gain at the match frequency. At w the zeros' part is
    // 2 cos w + beta, and g = dc / (2 + beta).
    const double dc = 1.0 + c1 + c2;
    const double w = radiansPerSample(kPreFilterMatchHz, rate);
    const double target = biquadGain(reference, radiansPerSample(kPreFilterMatchHz, kPhaserReferenceRate));
    const double k = target * polynomialGain(1.0, c1, c2, w) / dc;
    const double beta = (2.0 * k - 2.0 * std::cos(w)) / (1.0 - k);
    const double g = dc / (2.0 + beta);
    if (!std::isfinite(g * beta) || !(g > 0.0)) return own;
    return {static_cast<float>(g), static_cast<float>(g * beta), static_cast<float>(g), static_cast<float>(c1),
            static_cast<float>(c2)};
}

int64_t toFixed3232(double x) {
    // floor keeps the fraction non-negative for negative input too: -0.25 becomes -1 plus 0.75.
    // The whole part must fit in 32 signed bits.
    double whole = std::floor(x);
    auto fraction = static_cast<int64_t>(static_cast<uint32_t>((x - whole) * kFixedFractionScale));
    return static_cast<int64_t>(whole * kFixedOne) + fraction;
}

Phaser::Phaser() {
    stages[2].offset = kPhaserStageOffset;
    stages[3].offset = kPhaserStageOffset;
    buildTable(tables[0], sampleRate);
}

void Phaser::buildTable(float* table, float forRate) const {
    for (int i = 0; i < kPhaserTableSize; ++i) {
        double f = kPhaserTableBaseHz * std::pow(2.0, static_cast<double>(i) / kPhaserTableStepsPerOctave);
        table[i] = static_cast<float>(allpassCoefficient(f, forRate));
    }
}

// c = center*1152 + 768 table entries, d = width*512; one sweep cycle is
// 4d / increment samples, a sweep of (9.99*rate + 0.1) / 4 Hz.
PhaserSweep Phaser::derivedSweep() const {
    double c = center * kCenterScale + kCenterBase;
    double d = width * kWidthScale;
    // With centre 0.5, width 0.5 and rate 0.1 at 44100 Hz, c is 1344 and d 256: the sweep spans
    // entries 1088 to 1600 in steps of about 0.0064, one cycle in some 3.6 seconds. Width 0 gives
    // step 0, a sweep that stands still.
    double increment = d / ((1000.0 / (kRateScale * rate + kRateBase)) * sampleRate * 0.001);
    PhaserSweep s;
    s.minimum = toFixed3232(c - d);
    s.maximum = toFixed3232(c + d);
    s.increment = toFixed3232(increment);
    s.center = toFixed3232(c);
    return s;
}

// The caller holds the lock. The flag is raised after the data is written, and its release pairs
// with the acquire in applyPending.
void Phaser::publishSweep() {
    pendingSweep = derivedSweep();
    pendingFlags.fetch_or(kPendingSweep, std::memory_order_release);
}

bool Phaser::configure(float newRate, bool keepSettings) {
    if (!(newRate >= kPhaserMinRate && newRate <= kPhaserMaxRate)) return false;
    os::LockGuard guard(lock);
    sampleRate = newRate;
    uint32_t flags = kPendingConfigure | kPendingSweep;
    if (!keepSettings) {
        center = 0.5f;
        rate = 0.1f;
        width = 0.5f;
        amount = 0.0f;
        requestedStages = 2;
        flags |= kPendingStages;
    }
    // The audio thread keeps reading the active table until it takes this one over.
    buildTable(tables[1 - activeTable], newRate);
    pendingSweep = derivedSweep();
    pendingElement = elementFor(newRate);
    feedback.store(amount, std::memory_order_relaxed);
    pendingFlags.fetch_or(flags, std::memory_order_release);
    return true;
}

bool Phaser::setStages(float v) {
    if (!(v >= 0.0f && v <= 1.0f)) return false;
    os::LockGuard guard(lock);
    // Rounds to two or four stages: 0.49 gives 2 * 1, 0.5 gives 2 * 2.
    int n = 2 * static_cast<int>(v + 1.5f);
    // An unchanged count posts nothing, because the pickup clears the stage states and would
    // interrupt the sound.
    if (n != requestedStages) {
        requestedStages = n;
        pendingFlags.fetch_or(kPendingStages, std::memory_order_release);
    }
    return true;
}

bool Phaser::setWidth(float v) {
    if (!(v >= 0.0f && v <= 1.0f)) return false;
    os::LockGuard guard(lock);
    width = v;
    publishSweep();
    return true;
}

bool Phaser::setRate(float v) {
    if (!(v >= 0.0f && v <= 1.0f)) return false;
    os::LockGuard guard(lock);
    rate = v;
    publishSweep();
    return true;
}

bool Phaser::setCenter() {
    os::LockGuard guard(lock);
    center = kPhaserBuildCenter;
    publishSweep();
    return true;
}

bool Phaser::setFeedback(float v) {
    if (!(v >= 0.0f && v <= kPhaserMaxFeedback)) return false;
    os::LockGuard guard(lock);
    amount = v;
    feedback.store(v, std::memory_order_relaxed);
    return true;
}

bool Phaser::setPreFilter(double hz, double filterRate, double q) {
    if (!(filterRate > 0.0) || !(q > 0.0) || !(hz > 0.0)) return false;
    os::LockGuard guard(lock);
    const BiquadCoefficients c = phaserPreFilterDesign(hz, filterRate, q);
    pendingPreFilter.b0 = c.b0;
    pendingPreFilter.b1 = c.b1;
    pendingPreFilter.b2 = c.b2;
    pendingPreFilter.a1 = c.a1;
    pendingPreFilter.a2 = c.a2;
    pendingFlags.fetch_or(kPendingPreFilter, std::memory_order_release);
    return true;
}

void Phaser::clearStageStates() {
    nodes[0] = PhaserNodes{};
    nodes[1] = PhaserNodes{};
}

void Phaser::restartSweep() {
    os::LockGuard guard(lock);
    position = derivedSweep().center;
    // The sweep sets out upwards from the centre, whichever way it was heading.
    if (increment < 0) increment = -increment;
}

// A setter holding the lock only postpones the pickup to the next sample.
void Phaser::applyPending() {
    if (!lock.tryLock()) return;
    uint32_t flags = pendingFlags.exchange(0, std::memory_order_acquire);
    if (flags & kPendingConfigure) {
        activeTable = 1 - activeTable;
        minimum = pendingSweep.minimum;
        maximum = pendingSweep.maximum;
        increment = pendingSweep.increment;
        position = pendingSweep.center;
        element = pendingElement;
    } else if (flags & kPendingSweep) {
        minimum = pendingSweep.minimum;
        maximum = pendingSweep.maximum;
        int64_t step = pendingSweep.increment < 0 ? -pendingSweep.increment : pendingSweep.increment;
        increment = increment < 0 ? -step : step;
    }
    if (flags & kPendingStages) {
        stageCount = requestedStages;
        clearStageStates();
    }
    if (flags & kPendingPreFilter) {
        for (auto& f : phaserPreFilter) {
            f.b0 = pendingPreFilter.b0;
            f.b1 = pendingPreFilter.b1;
            f.b2 = pendingPreFilter.b2;
            f.a1 = pendingPreFilter.a1;
            f.a2 = pendingPreFilter.a2;
        }
    }
    lock.unlock();
}
