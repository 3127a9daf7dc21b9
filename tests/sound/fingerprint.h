#pragma once
// A render's fingerprint: the level in dB of each third-octave band of each
// channel, every 20 ms; its text form for the stored references; and what
// moved between two fingerprints.
#include "tests/sound/render.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

constexpr double kFrameSeconds = 0.020;
constexpr double kFloorDb = -90.0;      // quieter bands are not compared
constexpr double kToleranceDb = 0.1;

struct Band {
    std::string name;  // nominal centre: "31.5", "1.25k"
    int firstBin, endBin;
};

struct Fingerprint {
    int32_t sampleRate = 0;
    int32_t hop = 0;     // samples between frames
    int32_t window = 0;  // samples analysed per frame, centred on its time
    std::vector<std::string> bands;
    // levels[channel][frame][band], dB, never below kFloorDb
    std::vector<std::vector<float>> levels[2];
};

Fingerprint fingerprint(const Stereo& sound, int32_t sampleRate);

// One frame a line, so a diff shows where in time the sound moved.
std::string formatFingerprint(const Fingerprint& print, const std::string& heading);
bool parseFingerprint(const std::string& text, Fingerprint& print, std::string& error);

struct Move {
    double seconds;
    int channel;  // 0 left, 1 right
    std::string band;
    double from, to;
};

struct Comparison {
    std::string mismatch;  // not empty when the two cannot be compared band by band
    size_t compared = 0;
    std::vector<Move> moves;  // beyond the tolerance, the largest first
};

// Bands at or below the floor in both are equal; a band above it in either is compared.
Comparison compareFingerprints(const Fingerprint& reference, const Fingerprint& now);

std::string describeMove(const Move& move);

} // namespace sound
