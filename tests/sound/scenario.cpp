/*
 * Builds the scenarios that are rendered: one short phrase for each program of the module and a
 * demo song read from a MIDI file, both at each rate in kRates. The module is loaded once and
 * asked for its program names and split settings; the phrase is then fitted to those, so chord and
 * bass fall on their own sides of the split. Notes are laid out in seconds and turned into frames
 * last, which lets one sketch serve every rate. Scenario names double as reference file names, so
 * changing how they are formed orphans the stored references.
 */
#include "tests/sound/scenario.h"

#include "platform/os/files.h"
#include "tools/host/plugin_host.h"
#include "tools/render/midi_file.h"

#include <algorithm>
#include <cstdio>

namespace sound {
namespace {

// Host-visible parameter indices the phrase reads.
constexpr int32_t kContrabassSwitch = 21;
constexpr int32_t kCelloSwitch = 22;
constexpr int32_t kSplitParameter = 23;
constexpr float kSwitchOn = 0.5f;
// The split key of each KSplit step, int(value * 7).
constexpr int kSplitKeys[] = {36, 44, 48, 57, 59, 68, 72, 80};
constexpr int kSplitSteps = 7;

constexpr const char* kInitName = "Init";
constexpr size_t kNameRoom = 256;  // hosts hand generous buffers for names

// The phrase, in seconds: the chord and the bass line are let go together,
// and the tail runs on past the release.
constexpr double kReleaseAt = 0.6;
constexpr double kPhraseEnd = 1.2;
constexpr double kDemoTail = 1.0;
constexpr int kLowestChordRoot = 60;

struct PhraseNote {
    int offset;  // from the chord root, or from the split key for the bass
    int velocity;
    double on, off;
};

// A major seventh chord held to the release, each note at its own velocity.
constexpr PhraseNote kChord[] = {
    {0, 100, 0.0, kReleaseAt}, {4, 84, 0.0, kReleaseAt}, {7, 92, 0.0, kReleaseAt}, {11, 110, 0.0, kReleaseAt}};
// Three bass keys, each pressed before the last is let go: legato glides.
constexpr PhraseNote kBassLine[] = {
    {-5, 100, 0.0, 0.25}, {-8, 90, 0.2, 0.45}, {-1, 110, 0.4, kReleaseAt}};

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kBassChannel = 2;

// Lowers ASCII letters, keeps digits, and turns each run of other characters into one dash, with
// none at either end: "Warm  Pad!" becomes "warm-pad". A name without letters or digits gives an
// empty string.
std::string slug(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
            keep = true;
        }
        if (keep)
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// Whole kilohertz, so 44100 gives 44k. Two rates within the same kilohertz would share a tag and
// thus a name.
std::string rateTag(int32_t sampleRate) { return std::to_string(sampleRate / 1000) + "k"; }

// 0.5 * 7 is 3.5, cut to step 3, which is key 57. The clamp keeps a value outside 0 to 1 from
// indexing past the table.
int splitKeyOf(float value) {
    int step = std::clamp(int(value * float(kSplitSteps)), 0, kSplitSteps);
    return kSplitKeys[step];
}

void addNote(tool::MidiSong& song, uint8_t channel, int key, const PhraseNote& note) {
    song.messages.push_back({note.on, {uint8_t(kNoteOn | channel), uint8_t(key), uint8_t(note.velocity)}});
    song.messages.push_back({note.off, {uint8_t(kNoteOff | channel), uint8_t(key), 0}});
}

} // namespace

bool sketchPrograms(const std::string& vstModule, std::vector<ProgramSketch>& programs, std::string& error) {
    std::unique_ptr<host::PluginHost> plugin = host::PluginHost::load(vstModule, error);
    if (!plugin) return false;
    programs.clear();
    bool initSeen = false;
    for (int32_t p = 0; p < plugin->effect()->numPrograms; ++p) {
        char name[kNameRoom] = {};
        plugin->dispatch(vst::effGetProgramNameIndexed, p, 0, name);
        const bool isInit = std::string(name) == kInitName;
        // Just the first program called Init is kept. Later ones are skipped, but index stays the
        // module's own number, so gaps may appear.
        if (isInit && initSeen) continue;
        initSeen = initSeen || isInit;
        // The program has to be current before the parameters are read, since getParameter takes
        // no program number.
        plugin->dispatch(vst::effSetProgram, 0, p);
        ProgramSketch sketch;
        sketch.index = p;
        sketch.name = name;
        sketch.hasBass = plugin->getParameter(kContrabassSwitch) > kSwitchOn ||
                         plugin->getParameter(kCelloSwitch) > kSwitchOn;
        sketch.splitKey = splitKeyOf(plugin->getParameter(kSplitParameter));
        programs.push_back(sketch);
    }
    return true;
}

Scenario phraseScenario(const ProgramSketch& program, int32_t sampleRate) {
    tool::MidiSong song;
    // With a bass, the chord starts at the split key or above and the bass line stays below it.
    // For a split at 72 the chord is 72, 76, 79, 83 and the bass 67, 64, 71.
    const int root = program.hasBass ? std::max(kLowestChordRoot, program.splitKey) : kLowestChordRoot;
    for (const PhraseNote& note : kChord) addNote(song, 0, root + note.offset, note);
    if (program.hasBass)
        for (const PhraseNote& note : kBassLine) addNote(song, kBassChannel, program.splitKey + note.offset, note);
    // addNote appends a note's on and off together, so the list is not in time order until here.
    // Messages at the same time keep the order in which they were added.
    std::stable_sort(song.messages.begin(), song.messages.end(),
                     [](const tool::MidiMessage& a, const tool::MidiMessage& b) { return a.time < b.time; });

    Scenario scenario;
    char number[8];
    std::snprintf(number, sizeof number, "p%02d-", int(program.index));
    // Program 3, "Warm Pad", at 44100 Hz becomes p03-warm-pad-44k. The number keeps programs of
    // the same name apart.
    scenario.name = number + slug(program.name) + "-" + rateTag(sampleRate);
    scenario.title = program.name;
    scenario.program = program.index;
    scenario.sampleRate = sampleRate;
    scenario.messages = tool::scheduleMessages(song, sampleRate);
    scenario.frames = tool::frameAt(kPhraseEnd, sampleRate);
    return scenario;
}

bool demoScenario(const std::string& midiPath, int32_t sampleRate, Scenario& scenario, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!os::readFile(midiPath, bytes)) {
        error = midiPath + ": cannot read";
        return false;
    }
    tool::MidiSong song;
    if (!tool::parseMidiFile(bytes.data(), bytes.size(), song, error)) {
        error = midiPath + ": " + error;
        return false;
    }
    // Clears what the caller passed in, but not before the file has been read and parsed, so a
    // failure leaves the scenario as it was.
    scenario = Scenario();
    scenario.name = "demo-" + rateTag(sampleRate);
    scenario.title = "demo song";
    scenario.program = 0;
    scenario.demoSong = true;
    scenario.sampleRate = sampleRate;
    scenario.messages = tool::scheduleMessages(song, sampleRate);
    scenario.frames = tool::frameAt(song.endTime + kDemoTail, sampleRate);
    return true;
}

bool allScenarios(const std::string& vstModule, const std::string& demoMidi, std::vector<Scenario>& scenarios,
                  std::string& error) {
    std::vector<ProgramSketch> programs;
    if (!sketchPrograms(vstModule, programs, error)) return false;
    // A failed sketch leaves the caller's list untouched, whereas a failed demo song leaves the
    // phrases in it, so the list counts just when true is returned.
    scenarios.clear();
    for (int32_t rate : kRates)
        for (const ProgramSketch& program : programs) scenarios.push_back(phraseScenario(program, rate));
    for (int32_t rate : kRates) {
        Scenario demo;
        if (!demoScenario(demoMidi, rate, demo, error)) return false;
        scenarios.push_back(demo);
    }
    return true;
}

} // namespace sound
