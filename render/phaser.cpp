/*
 * Turns phaser settings into sweep limits, coefficient tables and filter designs, and hands them
 * to the render. Setters work under the lock: they update the settings, prepare pending data and
 * then raise a flag. applyPending takes the flags and copies the data into the fields the render
 * uses, so a setter has no effect on the sweep, stages or pre-filter until it runs. Feedback is
 * the exception, stored directly in an atomic.
 */
#include "render/phaser.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kFixedFractionScale = 4294967295.0;  // 2^32 - 1, as the sweep was tuned
constexpr double kFixedOne = 4294967296.0;
constexpr double kCenterScale = 1152.0;
constexpr double kCenterBase = 768.0;
constexpr double kWidthScale = 512.0;
constexpr double kRateScale = 9.99;
constexpr double kRateBase = 0.1;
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
    double nyquist = forRate / 2.0;
    for (int i = 0; i < kPhaserTableSize; ++i) {
        double f = kPhaserTableBaseHz * std::pow(2.0, static_cast<double>(i) / kPhaserTableStepsPerOctave);
        // Holding f at Nyquist stops e at pi/2, so the coefficient never falls below about -0.222.
        if (f > nyquist) f = nyquist;
        double e = std::numbers::pi * f / forRate;
        table[i] = static_cast<float>((1.0 - e) / (1.0 + e));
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
    // A rate out of range, or NaN, leaves every setting and table as it was.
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
    feedback.store(amount, std::memory_order_relaxed);
    // A second configure before the pickup rebuilds the same spare table, and the flag still swaps
    // the tables just once.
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
    // Designed into a spare record, so the render never filters with half-written coefficients.
    pendingPreFilter.design(hz, filterRate, q, kVoiceFilterLowPass);
    pendingFlags.fetch_or(kPendingPreFilter, std::memory_order_release);
    return true;
}

void Phaser::clearStageStates() {
    for (auto& s : stages) s.x1L = s.y1L = s.x1R = s.y1R = 0.0f;
    lastL = lastR = 0.0f;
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
    // Taken only once the lock is held; after a failed tryLock the flags stay raised for the next
    // call.
    uint32_t flags = pendingFlags.exchange(0, std::memory_order_acquire);
    if (flags & kPendingConfigure) {
        // A configure swaps in the new table and restarts the sweep at its centre, which covers a
        // sweep flag raised alongside it.
        activeTable = 1 - activeTable;
        minimum = pendingSweep.minimum;
        maximum = pendingSweep.maximum;
        increment = pendingSweep.increment;
        position = pendingSweep.center;
    } else if (flags & kPendingSweep) {
        minimum = pendingSweep.minimum;
        maximum = pendingSweep.maximum;
        int64_t step = pendingSweep.increment < 0 ? -pendingSweep.increment : pendingSweep.increment;
        // A plain sweep change keeps position and direction, so turning a knob does not make the
        // sweep jump.
        increment = increment < 0 ? -step : step;
    }
    if (flags & kPendingStages) {
        stageCount = requestedStages;
        // Stages coming into use must not start from samples they held earlier.
        clearStageStates();
    }
    if (flags & kPendingPreFilter) {
        // Both channels take the coefficients alone; their filter states run on, so a redesign
        // does not restart the filters.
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
