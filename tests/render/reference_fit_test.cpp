// Above 44.1 kHz the tone filter and the presence filter's low-pass answer as
// they do at 44.1 kHz up to 16 kHz: there the top octave is shaped by the
// half rate too, which the designs alone do not carry to another rate (at
// 96 kHz the tone filter stood 11 dB over its 44.1 kHz self at 16 kHz).
#include <gtest/gtest.h>

#include <cmath>

#include "render/reference_fit.h"
#include "tests/engine/filter_response.h"
#include "voice_render.h"

namespace {

constexpr double kReferenceRate = 44100.0;
const double kCheckedHz[] = {500.0, 1200.0, 2000.0, 4000.0, 5400.0, 8000.0, 10000.0, 12000.0, 14000.0, 16000.0};
const double kHigherRates[] = {45000.0, 48000.0, 50000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0};

template <typename Filter>
Filter atReference(Filter f) {
    f.setSampleRate(static_cast<float>(kReferenceRate));
    return f;
}

// The presence stage at full amount around a low-pass: x plus twice what the
// low-pass takes away.
template <typename LowPass>
float presenceAtFull(LowPass lowPass, float x) {
    return 0.5f * (x + 2.0f * (x - lowPass(x)));
}

// A filter of the chain: its gain at 44.1 kHz and at a higher rate's fit.
struct FitCase {
    const char* name;
    double toleranceDb;
    double (*referenceDb)(const RenderState& r, double hz);
    double (*fittedDb)(const RenderState& r, double hz, double rate);
};

double twoPoleBandDb(StateVariableFilter f, double hz) {
    return measuredGainDb([&](float x) { return f.processTwoPole(x); }, hz, kReferenceRate);
}
double fourPoleLowDb(StateVariableFilter f, double hz) {
    return measuredGainDb([&](float x) { return f.process(x); }, hz, kReferenceRate);
}
double fitDb(FittedFilter f, double hz, double rate) {
    return measuredGainDb([&](float x) { return static_cast<float>(f.process(x)); }, hz, rate);
}

const FitCase kFitCases[] = {
    {"brass band", 0.2, [](const RenderState& r, double hz) { return twoPoleBandDb(atReference(r.brassFilter), hz); },
     [](const RenderState& r, double hz, double rate) { return fitDb(r.brassFit, hz, rate); }},
    {"horn band", 0.2, [](const RenderState& r, double hz) { return twoPoleBandDb(atReference(r.hornFilter), hz); },
     [](const RenderState& r, double hz, double rate) { return fitDb(r.hornFit, hz, rate); }},
    // The fit's own bound: a fourth order follows the steep fall-off to
    // within 0.7 dB at 16 kHz at the highest rates (a little more under
    // another maths library).
    {"tone filter", 1.0, [](const RenderState& r, double hz) { return fourPoleLowDb(atReference(r.toneFilter), hz); },
     [](const RenderState& r, double hz, double rate) { return fitDb(r.toneFit, hz, rate); }},
    {"presence", 0.1,
     [](const RenderState&, double hz) {
         OnePole low;
         low.sampleRate = static_cast<float>(kReferenceRate);
         low.setCutoff(6000.0f);
         return measuredGainDb(
             [&](float x) { return presenceAtFull([&](float v) { return low.tick(v) + kOnePoleOffset; }, x); }, hz,
             kReferenceRate);
     },
     [](const RenderState& r, double hz, double rate) {
         FittedFilter low = r.presenceFit;
         return measuredGainDb(
             [&](float x) { return presenceAtFull([&](float v) { return static_cast<float>(low.process(v)); }, x); },
             hz, rate);
     }},
};

}  // namespace

TEST(ReferenceFit, AboveTheReferenceRateTheChainsFiltersAnswerAsAt44k) {
    for (double rate : kHigherRates) {
        RenderRig rig;
        setHostRate(rig, rate);
        const RenderState& r = rig.synth->render;
        for (const FitCase& c : kFitCases) {
            for (double hz : kCheckedHz)
                EXPECT_NEAR(c.fittedDb(r, hz, rate), c.referenceDb(r, hz), c.toleranceDb)
                    << c.name << ", " << hz << " Hz at " << rate;
        }
    }
}

TEST(ReferenceFit, TheFitsComeToRestAndLeaveNoTailAfterAReset) {
    RenderRig rig;
    setHostRate(rig, 96000.0);
    FittedFilter tone = rig.synth->render.toneFit;
    double last = 1.0;
    tone.process(1.0);
    for (int n = 0; n < 96000; ++n) last = tone.process(0.0);
    EXPECT_LT(std::fabs(last), 1e-12) << "an impulse dies away";

    for (int n = 0; n < 100; ++n) rig.synth->render.toneFit.process(0.5);
    rig.synth->resetEffects();
    EXPECT_EQ(rig.synth->render.toneFit.process(0.0), 0.0);
    EXPECT_EQ(rig.synth->render.presenceFit.process(0.0), 0.0);
}
