#pragma once
// What the sound net plays: every distinct shipped program (and one "Init"
// program, the defaults) through a short phrase, and the demo song, each at
// every pinned sample rate. The list comes from the module as a host sees
// it: program names and parameter values through the plug-in ABI.
#include "tools/render/song_render.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

constexpr int32_t kRates[] = {44100, 96000};
constexpr int32_t kBlockSize = 512;

struct Scenario {
    std::string name;   // file-name safe: "p06-cello-split-44k", "demo-96k"
    std::string title;  // the program's name as the host shows it
    int32_t program = 0;
    bool demoSong = false;  // else a program's phrase
    int32_t sampleRate = 44100;
    std::vector<tool::ScheduledMessage> messages;  // sorted by frame
    int64_t frames = 0;
};

// What the phrase needs to know of a program.
struct ProgramSketch {
    int32_t index = 0;
    std::string name;
    bool hasBass = false;  // the contrabass or the cello switch is on
    int splitKey = 0;      // keys below it reach the bass voice
};

// The module's programs, minus repeats of "Init" after the first.
// False with a reason when the module cannot be loaded.
bool sketchPrograms(const std::string& vstModule, std::vector<ProgramSketch>& programs, std::string& error);

// A chord, a legato bass line below the split when the program has a bass
// voice, and a release into the tail.
Scenario phraseScenario(const ProgramSketch& program, int32_t sampleRate);
// The demo song on the first program, through the render tool's reader.
bool demoScenario(const std::string& midiPath, int32_t sampleRate, Scenario& scenario, std::string& error);

// Every scenario: the programs' phrases, then the demo, each at every rate.
bool allScenarios(const std::string& vstModule, const std::string& demoMidi, std::vector<Scenario>& scenarios,
                  std::string& error);

} // namespace sound
