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

// "Below C2 (36)": the first key of the split step that reaches the bass.
struct SplitLabels {
    char text[kSplitSteps][32];
    SplitLabels() {
        for (int32_t k = 0; k < kSplitSteps; ++k) {
            const int32_t key = splitKey(kSplitValues[k]);
            std::snprintf(text[k], sizeof text[k], "Below %s%d (%d)", kNoteNames[key % 12], key / 12 - 1, key);
        }
    }
};
const SplitLabels kSplitLabels;

} // namespace

const ParameterSpec kParameterCatalogue[kParameterCount] = {
    {"Volume", "Volume", "Volume", "Output", 0.3f, K::continuous, 0, U::percent},
    {"Pan", "Pan", "Pan", "Output", 0.5f, K::continuous, 0, U::percent},
    {"MasterP", "Tune", "Tune", "Output", 0.5f, K::continuous, 0, U::semitones},
    {"VelocityAmp", "Velocity", "Velo", "Envelope", 0.0f, K::continuous, 0, U::percent},
    {"HP", "Low Cut", "Low Cut", "Tone", 0.327f, K::continuous, 0, U::hertz},
    {"Brigthness", "Brightness", "Bright", "Tone", 0.815f, K::continuous, 0, U::percent},
    {"Waveform", "Waveform", "Wave", "Tone", 0.0f, K::stepped, kWaveformSteps, U::none},
    {"Env-Attack", "Attack", "Attack", "Envelope", 0.5f, K::continuous, 0, U::seconds},
    {"Env-Decay", "Decay", "Decay", "Envelope", 0.1f, K::continuous, 0, U::seconds},
    {"Env-Sustain", "Sustain", "Sustain", "Envelope", 1.0f, K::continuous, 0, U::percent},
    {"Env-Release", "Release", "Release", "Envelope", 0.1f, K::continuous, 0, U::seconds},
    {"Viola", "Viola", "Viola", "Sections", 0.3f, K::continuous, 0, U::percent},
    {"Violin", "Violin", "Violin", "Sections", 0.0f, K::continuous, 0, U::percent},
    {"Brass", "Brass", "Brass", "Sections", 0.1f, K::continuous, 0, U::percent},
    {"Horn", "Horn", "Horn", "Sections", 0.1f, K::continuous, 0, U::percent},
    {"Contrabass", "Contrabass", "C.Bass", "Sections", 0.426f, K::continuous, 0, U::percent},
    {"Cello", "Cello", "Cello", "Sections", 0.426f, K::continuous, 0, U::percent},
    {"Viola", "Viola On", "Viola On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Violin", "Violin On", "Vln On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Brass", "Brass On", "Brs On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Horn", "Horn On", "Horn On", "Sections", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Contrabass", "Contrabass On", "CBs On", "Sections", 0.0f, K::toggle, kToggleSteps, U::none},
    {"Cello", "Cello On", "Cello On", "Sections", 0.0f, K::toggle, kToggleSteps, U::none},
    {"KSplit", "Split", "Split", "Sections", 0.5f, K::stepped, kSplitSteps, U::none},
    {"Vlphs", "Phase", "Phase", "Sections", 0.0f, K::continuous, 0, U::percent},
    {"Configs", "Paraphonic", "Para", "Sections", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Chorus", "Chorus", "Chorus", "Chorus", 1.0f, K::toggle, kToggleSteps, U::none},
    {"Depth_1", "Slow", "Slow", "Chorus", 0.612f, K::continuous, 0, U::percent},
    {"Depth_6", "Fast", "Fast", "Chorus", 0.234f, K::continuous, 0, U::percent},
    {"Wide", "Wide", "Wide", "Chorus", 0.524f, K::continuous, 0, U::percent},
    {"Stereo", "Stereo", "Stereo", "Chorus", 0.792f, K::continuous, 0, U::percent},
    {"DryAdd", "Dry", "Dry", "Chorus", 0.46f, K::continuous, 0, U::percent},
    {"Phaser", "Phaser", "Phaser", "Phaser", 0.0f, K::toggle, kToggleSteps, U::none},
    {"Rate", "Rate", "Rate", "Phaser", 0.298f, K::continuous, 0, U::percent},
    {"Amnt", "Amount", "Amount", "Phaser", 0.164f, K::continuous, 0, U::percent},
    {"Stages", "Stages", "Stages", "Phaser", 0.5f, K::continuous, 0, U::percent},
    {"Width", "Width", "Width", "Phaser", 0.98f, K::continuous, 0, U::percent},
    {"Reverb", "Reverb", "Reverb", "Reverb", 0.0f, K::toggle, kToggleSteps, U::none},
    {"Mix", "Mix", "Mix", "Reverb", 0.864f, K::continuous, 0, U::percent},
    {"Size", "Size", "Size", "Reverb", 0.164f, K::continuous, 0, U::percent},
    {"Brite", "Bright", "Bright", "Reverb", 0.236f, K::continuous, 0, U::percent},
    {"Spring", "Spring", "Spring", "Reverb", 0.3f, K::continuous, 0, U::percent},
};

namespace {

bool hasSteps(int32_t index) { return index >= 0 && index < kParameterCount && kParameterCatalogue[index].steps > 0; }

// The laws step these: a switch is on above 0.5; the waveform and the split
// truncate v * (steps - 1).
int32_t lawStep(int32_t index, float value) {
    const ParameterSpec& p = kParameterCatalogue[index];
    if (p.kind == K::toggle) return value > 0.5f ? 1 : 0;
    const int32_t step = static_cast<int32_t>(value * static_cast<float>(p.steps - 1));
    return step < 0 ? 0 : (step >= p.steps ? p.steps - 1 : step);
}

} // namespace

int32_t stepOf(int32_t index, float value) { return hasSteps(index) ? lawStep(index, value) : 0; }

float stepValue(int32_t index, int32_t step) {
    if (!hasSteps(index)) return 0.0f;
    const ParameterSpec& p = kParameterCatalogue[index];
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
