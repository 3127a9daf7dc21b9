#include "render/tone_stage.h"

namespace {
constexpr double kHpCubeScale = 8100.0;
constexpr double kHpBaseHz = 98.0;
constexpr double kHpSecondRatio = 0.14625850319862366;
// The filters' step per pass: with their damping they ring without end above
// about 1.6, which the top of the "HP" range reaches below about 32 kHz.
// 44.1 kHz and above never come near it.
constexpr double kToneMaxStep = 1.2;

double toneStep(double hz, double sampleRate) {
    const double f = kToneFrequencyScale * hz / sampleRate;
    return f < kToneMaxStep ? f : kToneMaxStep;
}
}

void ToneStage::configure(double sampleRate) {
    lp1 = hp1 = bp1 = 0.0;
    lp2 = hp2 = bp2 = 0.0;
    k1 = k2 = kToneDamping;
    g1 = g2 = kToneGain;
    f1 = toneStep(kToneFirstHz, sampleRate);
    f2 = toneStep(kToneSecondHz, sampleRate);
    sampleRate1 = sampleRate;
    sampleRate2 = sampleRate;
}

void ToneStage::retune(double h) {
    double x = h * h * h * kHpCubeScale + kHpBaseHz;
    f1 = toneStep(x, sampleRate1);
    f2 = toneStep(kToneSecondHz + kHpSecondRatio * x, sampleRate2);
}
