#pragma once
// What the art says: the name printed over each parameter's control, the
// sections the panels stand for, and the positions of the two selectors.
#include "tools/skinart/art_theme.h"

#include <string>
#include <vector>

constexpr int kParameterCount = 42;

// The panel name over the control of parameter p; empty for the section
// and effect switches, whose column or panel already names them, and for
// the two selectors, which carry their own caption.
const char* parameterLabel(int p);

struct SectionPanel {
    const char* prefix;  // the skin's variables <prefix>_X, _Y, _W, _H place the panel
    const char* title;
    Rgb SectionTints::*tint;
};
const std::vector<SectionPanel>& sectionPanels();

// Parameters whose knob turns from the centre (12 o'clock) both ways.
bool isBipolar(int p);

// "Waveform": three modes; "KSplit": the eight split keys, named as the note
// display names notes (MIDI note 60 is C3).
std::vector<std::string> waveformNames();
std::vector<std::string> splitKeyNames();
std::string noteName(int note);
