// The tone stage answers at every rate as it does at 44.1 kHz, across the
// "HP" range: its resonances, and the notch its dry half cuts with them.
#include "render/tone_stage.h"
#include "autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kReferenceRate = 44100.0;

// The stage driven at `level` times sineGain's sine: small, where the
// saturated band stays linear, or loud, where it saturates.
struct Driven {
    ToneStage stage;
    double level;
    float tick(float x) { return static_cast<float>(stage.process(static_cast<float>(level * x)) / level); }
};

Driven tuned(double rate, double hp, double level) {
    Driven d{ToneStage{}, level};
    d.stage.configure(rate);
    if (hp >= 0.0) d.stage.retune(hp);
    return d;
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace

TEST(ToneStageRates, AnswersAsAt44k) {
    struct Case {
        double hp;  // below 0: as configured, before any "HP"
        double level;
        double tolerance;  // dB
    } cases[] = {
        {-1.0, 0.02, 0.01}, {0.0, 0.02, 0.01}, {0.327, 0.02, 0.01}, {0.5, 0.02, 0.01}, {-1.0, 1.8, 0.01},
        // Its resonance near 8.4 kHz, where the 44.1 kHz design is bent by its Nyquist frequency.
        {0.8, 0.02, 0.25},
    };
    for (const Case& c : cases) {
        for (double hz : {100.0, 300.0, 600.0, 900.0, 1000.0, 1100.0, 1200.0, 1500.0, 3000.0, 8000.0}) {
            const double reference = sineGain(tuned(kReferenceRate, c.hp, c.level), hz, kReferenceRate);
            for (double rate : {48000.0, 88200.0, 96000.0, 192000.0})
                EXPECT_NEAR(db(sineGain(tuned(rate, c.hp, c.level), hz, rate)), db(reference), c.tolerance)
                    << "HP " << c.hp << ", level " << c.level << ", " << hz << " Hz at " << rate;
        }
    }
}
