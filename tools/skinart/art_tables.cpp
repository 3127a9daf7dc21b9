#include "tools/skinart/art_tables.h"

namespace {

const char* const kLabels[kParameterCount] = {
    "Volume",  "Pan",      "Tune",   "Velocity", "Low Cut", "Brightness", "",      "Attack",     "Decay",
    "Sustain", "Release",  "Viola",  "Violin",   "Brass",   "Horn",       "Contrabass", "Cello", "",
    "",        "",         "",       "",         "",        "",           "Phase", "Paraphonic", "",
    "Slow",    "Fast",     "Wide",   "Stereo",   "Dry",     "",           "Rate",  "Amount",     "Stages",
    "Width",   "",         "Mix",    "Size",     "Bright",  "Spring",
};

// The split keys of the eight KSplit steps.
constexpr int kSplitKeys[8] = {36, 44, 48, 57, 59, 68, 72, 80};

} // namespace

const char* parameterLabel(int p) { return (p >= 0 && p < kParameterCount) ? kLabels[p] : ""; }

const std::vector<SectionPanel>& sectionPanels() {
    static const std::vector<SectionPanel> panels = {
        {"STRINGS", "Strings", &SectionTints::strings},  {"BRASS", "Brass & Horn", &SectionTints::brass},
        {"BASS", "Bass", &SectionTints::bass},           {"MONITOR", "Monitor", &SectionTints::monitor},
        {"ENVELOPE", "Envelope", &SectionTints::envelope}, {"TONE", "Tone", &SectionTints::tone},
        {"OUTPUT", "Output", &SectionTints::output},     {"CHORUS", "Chorus", &SectionTints::chorus},
        {"PHASER", "Phaser", &SectionTints::phaser},     {"REVERB", "Reverb", &SectionTints::reverb},
    };
    return panels;
}

bool isBipolar(int p) { return p == 1 || p == 2; }  // Pan, MasterP

std::vector<std::string> waveformNames() { return {"Sine", "Table", "Sq FB"}; }

std::string noteName(int note) {
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[note % 12]) + std::to_string(note / 12 - 2);
}

std::vector<std::string> splitKeyNames() {
    std::vector<std::string> names;
    for (int key : kSplitKeys) names.push_back(noteName(key));
    return names;
}
