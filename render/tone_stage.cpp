#include "render/tone_stage.h"

namespace {
constexpr double kHpCubeScale = 8100.0;
constexpr double kHpBaseHz = 98.0;
constexpr double kHpSecondRatio = 0.14625850319862366;
}

void ToneStage::configure(double sampleRate) {
    lp1 = hp1 = bp1 = 0.0;
    lp2 = hp2 = bp2 = 0.0;
    k1 = k2 = kToneDamping;
    g1 = g2 = kToneGain;
    f1 = kToneFrequencyScale * kToneFirstHz / sampleRate;
    f2 = kToneFrequencyScale * kToneSecondHz / sampleRate;
    sampleRate1 = sampleRate;
    sampleRate2 = sampleRate;
}

void ToneStage::retune(double h) {
    double x = h * h * h * kHpCubeScale + kHpBaseHz;
    f1 = kToneFrequencyScale * x / sampleRate1;
    f2 = kToneFrequencyScale * (kToneSecondHz + kHpSecondRatio * x) / sampleRate2;
}
