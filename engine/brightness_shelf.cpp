#include "engine/brightness_shelf.h"

#include <cmath>

namespace {

constexpr double kShelfOmegaTimesRate = 14451.326206513048;  // 2*pi*2300

// trunc(p*24 + 0.5); out-of-range and NaN values are brought into 0..24
// before the conversion, which leaves every in-range result as it is.
int32_t stepFor(float p) {
    float v = p * 24.0f + 0.5f;
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(kShelfMaxStep + 1)) return kShelfMaxStep + 1;
    return static_cast<int32_t>(v);
}

int32_t limitStep(int32_t t) {
    return t < 0 ? 0 : (t > kShelfMaxStep ? kShelfMaxStep : t);
}

} // namespace

BrightnessShelf::BrightnessShelf() {
    buildTable();
}

void BrightnessShelf::buildTable() {
    double w = kShelfOmegaTimesRate / sampleRate;
    double cs = std::cos(w);
    double alpha = std::sin(w) / std::sqrt(2.0);
    for (int k = 0; k < kShelfSteps; ++k) {
        double a = std::pow(10.0, (k - 12) * 0.025);
        double beta = 2.0 * std::sqrt(a) * alpha;
        double b0 = a * ((a + 1.0) + (a - 1.0) * cs + beta);
        double b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cs);
        double b2 = a * ((a + 1.0) + (a - 1.0) * cs - beta);
        double a0 = (a + 1.0) - (a - 1.0) * cs + beta;
        double a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cs);
        double a2 = (a + 1.0) - (a - 1.0) * cs - beta;
        float* c = shelfCoefficients[k];
        c[0] = static_cast<float>(b0 / a0);
        c[1] = static_cast<float>(b1 / a0);
        c[2] = static_cast<float>(b2 / a0);
        c[3] = static_cast<float>(a1 / a0);
        c[4] = static_cast<float>(a2 / a0);
    }
}

void BrightnessShelf::setBrightness(float p) {
    os::LockGuard guard(lock);
    brightness = p;
    int32_t t = stepFor(p);
    if (t != currentStep) flags |= kShelfMovingBit;
    targetStep = limitStep(t);
}

bool BrightnessShelf::setShelfRate(float rate) {
    if (!(rate >= kShelfMinRate && rate <= kShelfMaxRate)) return false;
    os::LockGuard guard(lock);
    sampleRate = rate;
    buildTable();
    currentStep = targetStep = limitStep(stepFor(brightness));
    flags = 0;
    stepInterval = countdown = static_cast<int32_t>(rate * kShelfStepSeconds);
    w1 = w2 = 0.0f;
    return true;
}

// Audio thread: a busy lock only postpones the step to the next sample.
void BrightnessShelf::advanceStep() {
    if (!lock.tryLock()) {
        countdown = 1;
        return;
    }
    if (flags & kShelfMovingBit) {
        if (currentStep < targetStep) ++currentStep;
        else if (currentStep > targetStep) --currentStep;
        if (currentStep == targetStep) flags &= ~kShelfMovingBit;
    }
    currentStep = limitStep(currentStep);
    countdown = stepInterval;
    lock.unlock();
}
