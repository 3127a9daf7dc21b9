// The room heard at every rate a host sets: 44.1 kHz is the reference.
#include "render/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct RoomSetting {
    float size, brite, spring;
};

std::unique_ptr<Effects> wetRoom(double rate, const RoomSetting& s) {
    auto fx = std::make_unique<Effects>();
    EXPECT_TRUE(buildEffects(*fx, rate, rate));
    // Mix 1: the room alone, so no dry path can cancel it at a note.
    applyReverbMix(*fx, 1.0f);
    applyReverbSize(*fx, s.size);
    applyReverbBrite(*fx, s.brite);
    applySpring(*fx, s.spring, 1.0f, s.size, s.brite);
    return fx;
}

// The room's level (dB) for a held sine, after it has filled.
double heldNoteDb(double rate, const RoomSetting& s, double hz) {
    auto fx = wetRoom(rate, s);
    const int filled = static_cast<int>(rate * 2.0);
    const int measured = static_cast<int>(rate * 1.0);
    double in = 0.0, out = 0.0;
    for (int n = 0; n < filled + measured; ++n) {
        const float v = static_cast<float>(0.1 * std::sin(2.0 * M_PI * hz * n / rate));
        float frame[2] = {v, 0.5f * v};
        processReverb(*fx, frame);
        if (n < filled) continue;
        in += double(v) * v;
        out += double(frame[0]) * frame[0] + double(frame[1]) * frame[1];
    }
    return 10.0 * std::log10(out / in);
}

} // namespace

TEST(ReverbRates, HeldNotesKeepTheirLevelInTheRoomAtEveryRate) {
    // Each comb loop passes its damping and DC trap once per trip, so the
    // room keeps its notes only if the trip's response in Hz is kept. The
    // trap once kept its own corner, but the damping's feedback, whose pole
    // grows with the rate, passes it again: the low notes lost 1.2 dB a trip
    // at 192 kHz and the combs' peaks moved against them (a held C3 came out
    // several dB off at 88.2 kHz and up). And the lengths, worked out again
    // from the tuning table at each rate, ran up to 20 us long.
    const RoomSetting settings[] = {{0.75f, 0.3f, 0.0f}, {0.5f, 0.5f, 0.75f}, {0.9f, 0.1f, 0.0f}};
    const double notes[] = {98.0, 130.8, 196.0, 261.6, 392.0, 1046.5};
    constexpr double kToleranceDb = 0.6;
    for (const RoomSetting& s : settings) {
        for (double hz : notes) {
            const double reference = heldNoteDb(44100.0, s, hz);
            for (double rate : {48000.0, 88200.0, 96000.0, 192000.0})
                EXPECT_NEAR(heldNoteDb(rate, s, hz), reference, kToleranceDb)
                    << hz << " Hz at " << rate << ", size " << s.size << " brite " << s.brite << " spring " << s.spring;
        }
    }
}
