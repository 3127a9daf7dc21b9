// The phaser answers at every rate as it does at 44.1 kHz: its stages break
// at the same frequencies, its feedback comes back after the same time and
// its pre-filter falls off the same way.
#include "render/phaser.h"
#include "autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kReferenceRate = 44100.0;
constexpr double kHigherRates[] = {48000.0, 88200.0, 96000.0, 192000.0};

// A phaser whose sweep stands still at table entry `entry`, with `stages`
// (0: two, 1: four) and feedback `feedback`.
std::unique_ptr<Phaser> standingPhaser(double rate, int entry, float stages, float feedback) {
    auto ph = std::make_unique<Phaser>();
    EXPECT_TRUE(ph->configure(static_cast<float>(rate), false));
    ph->setStages(stages);
    ph->setWidth(0.0f);
    ph->setFeedback(feedback);
    ph->setCenter();
    ph->applyPending();
    ph->position = toFixed3232(entry);  // with no width the sweep stays where it is put
    return ph;
}

// The left output for a mono input, as sineGain wants it.
struct PhaserTap {
    Phaser* ph;
    float tick(float x) {
        float frame[2] = {x, x};
        ph->process(frame);
        return frame[0];
    }
};

double gainAt(double rate, int entry, float stages, float feedback, double hz) {
    auto ph = standingPhaser(rate, entry, stages, feedback);
    return sineGain(PhaserTap{ph.get()}, hz, rate);
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

// The frequency in [low, high] where the gain is least (one notch there).
template <class Gain>
double leastGain(Gain gain, double low, double high) {
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int i = 0; i < 40; ++i) {
        const double a = high - golden * (high - low);
        const double b = low + golden * (high - low);
        if (gain(a) < gain(b)) high = b;
        else low = a;
    }
    return 0.5 * (low + high);
}

}  // namespace

// Two stages and the dry signal cut a notch where each stage turns the phase
// by 90 degrees. Entries from the middle of the sweep to past the 44.1 kHz
// Nyquist frequency, where the table holds the last coefficient; the deepest
// gain left there at the other rates (a notch a stage breaking elsewhere
// would fill in, up to the dry level and more near the top).
TEST(PhaserRates, StagesCutTheirNotchWhereTheyCutItAt44k) {
    struct Case {
        int entry;
        double deepest;
    } cases[] = {{1300, 0.0005}, {1812, 0.005}, {2045, 0.01}, {2400, 0.05}, {2700, 0.1}};
    for (const Case& c : cases) {
        const double nominal = kPhaserTableBaseHz * std::exp2(c.entry / double(kPhaserTableStepsPerOctave));
        const auto atReference = [&](double hz) { return gainAt(kReferenceRate, c.entry, 0.0f, 0.0f, hz); };
        const double notch =
            leastGain(atReference, 0.5 * std::fmin(nominal, 16000.0), std::fmin(1.2 * nominal, 20000.0));
        ASSERT_LT(atReference(notch), 1e-4) << c.entry;
        for (double rate : kHigherRates)
            EXPECT_LT(gainAt(rate, c.entry, 0.0f, 0.0f, notch), c.deepest) << "entry " << c.entry << " at " << rate;
    }
}

// Much feedback: the loop's peaks and dips fall where the trip's time and
// the stages' phase put them, so a change of either shows. Near 44.1 kHz
// the stages keep only their breaks, and their phase above a few kHz (bent
// at 44.1 kHz towards its Nyquist frequency) is beyond what they can follow.
TEST(PhaserRates, FeedbackPeaksStayInPlace) {
    struct Case {
        double rate;
        double highestHz;
    } cases[] = {{48000.0, 3000.0}, {88200.0, 8000.0}, {96000.0, 8000.0}, {192000.0, 8000.0}};
    for (int entry : {900, 1300, 1800}) {
        for (float stages : {0.0f, 1.0f}) {
            for (double hz : {300.0, 700.0, 1000.0, 1500.0, 2000.0, 3000.0, 4500.0, 6000.0, 8000.0}) {
                const double reference = gainAt(kReferenceRate, entry, stages, 0.8f, hz);
                for (const Case& c : cases) {
                    if (hz > c.highestHz) continue;
                    EXPECT_NEAR(db(gainAt(c.rate, entry, stages, 0.8f, hz)), db(reference), 0.2)
                        << "entry " << entry << ", stages " << stages << ", " << hz << " Hz at " << c.rate;
                }
            }
        }
    }
}

// The low-pass in front, at the corners the "Stages" range gives.
TEST(PhaserRates, PreFilterFallsOffAsAt44k) {
    for (double corner : {500.0, 2740.0, 4000.0}) {
        VoiceFilter reference;
        reference.design(corner, kReferenceRate, 0.8, kVoiceFilterLowPass);
        for (double rate : kHigherRates) {
            const BiquadCoefficients c = phaserPreFilterDesign(corner, rate, 0.8);
            VoiceFilter f;
            f.b0 = c.b0, f.b1 = c.b1, f.b2 = c.b2, f.a1 = c.a1, f.a2 = c.a2;
            for (double hz : {100.0, 1000.0, 2000.0, 4000.0, 6000.0, 8000.0, 12000.0})
                EXPECT_NEAR(db(sineGain(f, hz, rate)), db(sineGain(reference, hz, kReferenceRate)), 0.15)
                    << corner << " Hz corner, " << hz << " Hz at " << rate;
        }
    }
}
