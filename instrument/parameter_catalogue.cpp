#include "instrument/parameter_catalogue.h"

#include "engine/note_handling.h"
#include "engine/parameter_index.h"

#include <cmath>
#include <cstdio>

namespace {

using K = ParameterKind;
using U = ParameterUnit;

constexpr int32_t kWaveformSteps = 3;
constexpr int32_t kToggleSteps = 2;

const char* const kWaveformLabels[kWaveformSteps] = {"Feedback sine", "Wavetable", "Squared feedback"};
const char* const kToggleLabels[kToggleSteps] = {"Off", "On"};
const char* const kVoicingLabels[kToggleSteps] = {"Polyphonic", "Paraphonic"};
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// "Below C1 (36)": the first key of the split step that reaches the bass, in
// the note names of the editor's note display (MIDI note 60 is C3).
struct SplitLabels {
    char text[kSplitSteps][32];
    SplitLabels() {
        for (int32_t k = 0; k < kSplitSteps; ++k) {
            const int32_t key = splitKey(kSplitValues[k]);
            std::snprintf(text[k], sizeof text[k], "Below %s%d (%d)", kNoteNames[key % 12], key / 12 - 2, key);
        }
    }
};
const SplitLabels kSplitLabels;

} // namespace

const CatalogueEntry kParameterCatalogue[kParameterCount] = {
    {"Volume", "Volume", "Volume", "Output", 0.3f, K::continuous, 0, U::percent,
     "The output level; a peak limiter at the end keeps loud chords in check."},
    {"Pan", "Pan", "Pan", "Output", 0.5f, K::continuous, 0, U::percent,
     "Kept with every program for programs made elsewhere; it does not change the sound."},
    {"MasterP", "Tune", "Tune", "Output", 0.5f, K::continuous, 0, U::semitones,
     "Master tuning, one semitone down to one semitone up; it adds to the pitch bend, and selecting a program cancels a bend in force."},
    {"VelocityAmp", "Velocity", "Velo", "Envelope", 0.0f, K::continuous, 0, U::percent,
     "How much harder playing makes notes louder: gentle at 0, soft notes fade to almost nothing towards 1."},
    {"HP", "Low Cut", "Low Cut", "Tone", 0.327f, K::continuous, 0, U::hertz,
     "Thins out the bottom of the sections (not the bass voice); below 0.01 it also opens a wooden body resonance."},
    {"Brigthness", "Brightness", "Bright", "Tone", 0.815f, K::continuous, 0, U::percent,
     "A treble shelf at 2.3 kHz from -12 dB through flat (0.5) to +12 dB, with a presence boost."},
    {"Waveform", "Waveform", "Wave", "Tone", 0.0f, K::stepped, kWaveformSteps, U::none,
     "The voice waveform: feedback sine, wavetable or squared feedback; changing it silences sounding notes."},
    {"Env-Attack", "Attack", "Attack", "Envelope", 0.5f, K::continuous, 0, U::seconds,
     "Time to rise to full level after a key is pressed."},
    {"Env-Decay", "Decay", "Decay", "Envelope", 0.1f, K::continuous, 0, U::seconds,
     "Speed of the fall from the peak to the sustain level."},
    {"Env-Sustain", "Sustain", "Sustain", "Envelope", 1.0f, K::continuous, 0, U::percent,
     "The level held while the key is down, as a share of the peak; reaches notes from the next key press on."},
    {"Env-Release", "Release", "Release", "Envelope", 0.1f, K::continuous, 0, U::seconds,
     "How long a note rings on after its key is released."},
    {"Viola", "Viola", "Viola", "Sections", 0.3f, K::continuous, 0, U::percent,
     "Level of the lower string section."},
    {"Violin", "Violin", "Violin", "Sections", 0.0f, K::continuous, 0, U::percent,
     "Level of the string section an octave above the viola."},
    {"Brass", "Brass", "Brass", "Sections", 0.1f, K::continuous, 0, U::percent,
     "Level of the brass section, drawn from the lower voice through a bright band filter."},
    {"Horn", "Horn", "Horn", "Sections", 0.1f, K::continuous, 0, U::percent,
     "Level of the horn section, drawn from the lower voice through a rounder band filter."},
    {"Contrabass", "Contrabass", "C.Bass", "Sections", 0.426f, K::continuous, 0, U::percent,
     "Level of the deep bass, an octave below the cello, on keys below the split."},
    {"Cello", "Cello", "Cello", "Sections", 0.426f, K::continuous, 0, U::percent,
     "Level of the cello bass voice on keys below the split."},
    {"Viola", "Viola On", "Viola On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none,
     "Switches the viola section on or off (on above 0.5)."},
    {"Violin", "Violin On", "Vln On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none,
     "Switches the violin section on or off (on above 0.5)."},
    {"Brass", "Brass On", "Brs On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none,
     "Switches the brass section on or off (on above 0.5)."},
    {"Horn", "Horn On", "Horn On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none,
     "Switches the horn section on or off (on above 0.5)."},
    {"Contrabass", "Contrabass On", "CBs On", "Sections", 0.0f, K::toggle, kToggleSteps, U::none,
     "Switches the contrabass on or off; the bass voice sounds while it or the cello is on."},
    {"Cello", "Cello On", "Cello On", "Sections", 0.0f, K::toggle, kToggleSteps, U::none,
     "Switches the cello on or off; the bass voice sounds while it or the contrabass is on."},
    {"KSplit", "Split", "Split", "Sections", 0.5f, K::stepped, kSplitSteps, U::none,
     "The key where the bass voice stops, in eight steps: keys below it play the bass too."},
    {"Vlphs", "Phase", "Phase", "Sections", 0.0f, K::continuous, 0, U::percent,
     "Shifts the violin's waveform against the viola's by up to half a cycle (not in the squared feedback waveform)."},
    {"Configs", "Paraphonic", "Para", "Sections", 1.0f, K::toggle, kToggleSteps, U::none,
     "Paraphonic (on): all held notes share one loudness; off: every note has its own envelope."},
    {"Chorus", "Chorus", "Chorus", "Chorus", 1.0f, K::toggle, kToggleSteps, U::none,
     "Switches the ensemble chorus on or off; off, the dry sound plays without its stereo image."},
    {"Depth_1", "Slow", "Slow", "Chorus", 0.612f, K::continuous, 0, U::percent,
     "Depth of the chorus's slow (0.86 Hz) sweep."},
    {"Depth_6", "Fast", "Fast", "Chorus", 0.234f, K::continuous, 0, U::percent,
     "Depth of the chorus's fast (6.5 Hz) shimmer."},
    {"Wide", "Wide", "Wide", "Chorus", 0.524f, K::continuous, 0, U::percent,
     "Length of the chorus delays, from 1.7 to 5.1 ms at 0 to twice as long at 1."},
    {"Stereo", "Stereo", "Stereo", "Chorus", 0.792f, K::continuous, 0, U::percent,
     "How far the chorus's three delay lines are spread between left and right."},
    {"DryAdd", "Dry", "Dry", "Chorus", 0.46f, K::continuous, 0, U::percent,
     "Adds the dry signal, inverted, to the chorus, hollowing out the static part of the sound."},
    {"Phaser", "Phaser", "Phaser", "Phaser", 0.0f, K::toggle, kToggleSteps, U::none,
     "Switches the stereo phaser after the chorus on or off."},
    {"Rate", "Rate", "Rate", "Phaser", 0.298f, K::continuous, 0, U::percent,
     "The phaser's sweep speed, from one sweep in 40 s to about 2.5 sweeps a second."},
    {"Amnt", "Amount", "Amount", "Phaser", 0.164f, K::continuous, 0, U::percent,
     "Resonance (feedback) of the phaser's notches, up to 0.9; above that the resonance stays as it was."},
    {"Stages", "Stages", "Stages", "Phaser", 0.5f, K::continuous, 0, U::percent,
     "Two phaser stages below 0.25, four from 0.25; from 0.5 a driven low-pass closing from 4 kHz to 500 Hz."},
    {"Width", "Width", "Width", "Phaser", 0.98f, K::continuous, 0, U::percent,
     "How far the phaser's sweep travels, up to two octaves either side of about 680 Hz."},
    {"Reverb", "Reverb", "Reverb", "Reverb", 0.0f, K::toggle, kToggleSteps, U::none,
     "Switches the room reverb and its spring tank on or off; switching clears the tail."},
    {"Mix", "Mix", "Mix", "Reverb", 0.864f, K::continuous, 0, U::percent,
     "Balance of reverb against the dry sound, and the level of the spring."},
    {"Size", "Size", "Size", "Reverb", 0.164f, K::continuous, 0, U::percent,
     "The room size and the length of the reverb's tail."},
    {"Brite", "Bright", "Bright", "Reverb", 0.236f, K::continuous, 0, U::percent,
     "Brightness of the reverb's tail, from dark and damped to bright."},
    {"Spring", "Spring", "Spring", "Reverb", 0.3f, K::continuous, 0, U::percent,
     "The spring tank: above 0.1 it adds the twangy spring sound, more as it is turned up."},
};

namespace {

bool hasSteps(int32_t index) { return index >= 0 && index < kParameterCount && kParameterCatalogue[index].steps > 0; }

// The laws step these: a switch is on above 0.5; the waveform and the split
// truncate v * (steps - 1).
int32_t lawStep(int32_t index, float value) {
    const CatalogueEntry& p = kParameterCatalogue[index];
    if (p.kind == K::toggle) return value > 0.5f ? 1 : 0;
    const int32_t step = static_cast<int32_t>(value * static_cast<float>(p.steps - 1));
    return step < 0 ? 0 : (step >= p.steps ? p.steps - 1 : step);
}

} // namespace

int32_t stepOf(int32_t index, float value) { return hasSteps(index) ? lawStep(index, value) : 0; }

float stepValue(int32_t index, int32_t step) {
    if (!hasSteps(index)) return 0.0f;
    const CatalogueEntry& p = kParameterCatalogue[index];
    if (step <= 0) return 0.0f;
    if (step >= p.steps) step = p.steps - 1;
    if (p.kind == K::toggle) return 1.0f;
    float v = static_cast<float>(step) / static_cast<float>(p.steps - 1);
    while (lawStep(index, v) < step) v = std::nextafter(v, 2.0f);
    return v;
}

const char* stepLabel(int32_t index, int32_t step) {
    if (!hasSteps(index) || step < 0 || step >= kParameterCatalogue[index].steps) return "";
    if (index == kParamWaveform) return kWaveformLabels[step];
    if (index == kParamKSplit) return kSplitLabels.text[step];
    if (index == kParamConfigs) return kVoicingLabels[step];
    return kToggleLabels[step];
}
