// Notes as a player hears them: every key at its level, every velocity
// taken, no voice left sounding after its key, whatever the voice count and
// the bass switches did meanwhile.
#include <gtest/gtest.h>

#include "voice_render.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kSilentDb = -120.0;

struct Rig : RenderRig {
    Rig() { silenceBreath(*this); }
    // Renders seconds and returns the level in dB of its last tenth of a second.
    double hold(double seconds) {
        const size_t from = left.size();
        render(static_cast<int32_t>(seconds * kRate));
        const size_t n = static_cast<size_t>(0.1 * kRate);
        return rmsDb(left, from + static_cast<size_t>(seconds * kRate) - n, n);
    }
    EngineState& engine() { return synth->engine; }
};

}  // namespace

TEST(VoiceNotes, KeyTwelveSoundsLikeItsNeighbour) {
    // Shifted key 0 once doubled as the empty-slot mark and lost its velocity.
    struct Case { int mode; int heldFirst; } cases[] = {{1, 0}, {2, 0}, {1, 60}, {2, 60}};
    for (auto c : cases) {
        double level[2];
        for (int k = 0; k < 2; ++k) {
            Rig rig;
            rig.engine().waveformMode = c.mode;
            if (c.heldFirst) rig.play(c.heldFirst);
            rig.hold(0.05);
            rig.play(12 + k);
            rig.hold(0.2);
            if (c.heldFirst) rig.lift(c.heldFirst);
            level[k] = rig.hold(0.5);
        }
        EXPECT_NEAR(level[0], level[1], 3.0) << "mode " << c.mode << " with " << c.heldFirst << " held first";
    }
}

TEST(VoiceNotes, ReStruckKeyPlaysAtItsNewVelocity) {
    struct Case { int first; int second; } cases[] = {{20, 127}, {127, 20}, {64, 100}};
    for (auto c : cases) {
        Rig restruck, fresh;
        restruck.play(60, c.first);
        restruck.hold(0.2);
        restruck.lift(60);
        restruck.hold(0.01);  // released, still sounding: the slot keeps the key
        restruck.play(60, c.second);
        fresh.play(60, c.second);
        fresh.hold(0.21);
        EXPECT_NEAR(restruck.hold(0.4), fresh.hold(0.4), 0.5) << c.first << " then " << c.second;
    }
}

TEST(VoiceNotes, VoiceCountChangeUnderHeldKeysLeavesNothingSounding) {
    // From the 43 voices the engine starts with, with ten keys held in slots 0..9.
    struct Case { float setting; } cases[] = {{1.0f}, {0.5f}, {0.0f}, {0.1f}};
    for (auto c : cases) {
        // The program shares one envelope over the voices, so the level
        // depends on the count.
        Rig alone;
        setVoiceCount(alone.engine(), c.setting);
        alone.play(70);
        const double keyAlone = alone.hold(0.2);

        Rig rig;
        for (int k = 0; k < 10; ++k) rig.play(48 + k);
        const double before = rig.hold(0.2);
        setVoiceCount(rig.engine(), c.setting);
        const double during = rig.hold(0.2);
        EXPECT_GT(during, before - 6.0) << "the slots that still play keep sounding: " << c.setting;
        for (int k = 0; k < 10; ++k) rig.lift(48 + k);
        EXPECT_LT(rig.hold(1.5), kSilentDb) << c.setting;
        // The freed slots take new keys again.
        rig.play(70);
        EXPECT_NEAR(rig.hold(0.2), keyAlone, 1.0) << c.setting;
        rig.lift(70);
        EXPECT_LT(rig.hold(1.5), kSilentDb) << c.setting;
    }
}

TEST(VoiceNotes, BassNoteOffsArriveWhileBothBassSectionsAreOff) {
    // Hold a key below the split, switch the sounding bass sections off,
    // release the key, switch them on again: no drone.
    struct Case { bool cello; bool contrabass; } cases[] = {{true, false}, {false, true}, {true, true}};
    for (auto c : cases) {
        Rig rig;
        EngineState& e = rig.engine();
        e.sectionSwitch[kSwitchCello] = c.cello ? 1.0f : 0.0f;
        e.sectionSwitch[kSwitchContrabass] = c.contrabass ? 1.0f : 0.0f;
        rig.play(40);
        rig.hold(0.3);
        e.sectionSwitch[kSwitchCello] = 0.0f;
        e.sectionSwitch[kSwitchContrabass] = 0.0f;
        rig.lift(40);
        rig.hold(0.05);
        e.sectionSwitch[kSwitchCello] = c.cello ? 1.0f : 0.0f;
        e.sectionSwitch[kSwitchContrabass] = c.contrabass ? 1.0f : 0.0f;
        EXPECT_LT(rig.hold(2.0), kSilentDb) << c.cello << c.contrabass;
    }
}
