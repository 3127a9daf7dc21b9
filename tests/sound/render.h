#pragma once
// A scenario played through a built module, block by block, the way a host
// drives it: the VST2 module through its AEffect record, the LV2 bundle
// through lilv. Only the modules' ABIs are used, so any build's bundle plays.
#include "tests/sound/scenario.h"

#include <string>
#include <vector>

namespace sound {

struct Stereo {
    std::vector<float> left, right;
};

// Loads a fresh instance, selects the program with effSetProgram after the
// resume, and renders. False with a reason when the module cannot play.
bool renderVst(const std::string& modulePath, const Scenario& scenario, Stereo& out, std::string& error);

// A fresh instance of the bundle's plug-in with every control port at its
// declared default; the program comes as a MIDI program change at frame 0.
bool renderLv2(const std::string& bundleFolder, const Scenario& scenario, Stereo& out, std::string& error);

} // namespace sound
