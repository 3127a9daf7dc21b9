// A stand-in instrument for the render tool's tests. It logs every host call
// to $FAKE_PLUGIN_LOG, one line each, and renders a signal the tests can read:
//   channel 0: kLevel while a key is held (and for a hold time after the last
//              release: parameter 0 times kLongestHold; 1.0 holds for ever),
//              else 0;
//   channel 1: at the sample of each note event key/1024 (note on) or
//              -key/1024 (note off), else 0.
// With $FAKE_PLUGIN_REFUSE set the entry point returns null.
#include "platform/vst/aeffect.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPrograms = 8;
constexpr int32_t kParams = 6;
constexpr float kLevel = 0.25f;
constexpr double kLongestHold = 10.0;

struct Event {
    int32_t deltaFrames;
    uint8_t bytes[3];
};

struct FakePlugin {
    vst::AEffect effect{};
    FILE* log = nullptr;
    float sampleRate = 44100.0f;
    int32_t program = 0;
    float params[kParams] = {};
    bool resumed = false;
    std::vector<Event> pending;
    int heldKeys = 0;
    bool held[128] = {};
    int64_t holdLeft = 0;
    bool holdForever = false;

    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

void FakePlugin::note(const char* format, ...) {
    if (!log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
}

FakePlugin* self(vst::AEffect* effect) { return static_cast<FakePlugin*>(effect->object); }

unsigned checksum(const uint8_t* data, vst::intptr size) {
    unsigned sum = 0;
    for (vst::intptr i = 0; i < size; ++i) sum = sum * 31u + data[i];
    return sum;
}

void takeEvents(FakePlugin& p, const vst::VstEvents* events) {
    p.pending.clear();
    int32_t previous = 0;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* e = events->events[i];
        if (e->deltaFrames < previous) p.note("unsorted %d after %d", e->deltaFrames, previous);
        previous = e->deltaFrames;
        if (e->type != vst::kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(e);
        Event copy{midi->deltaFrames,
                   {uint8_t(midi->midiData[0]), uint8_t(midi->midiData[1]), uint8_t(midi->midiData[2])}};
        p.pending.push_back(copy);
    }
    p.note("events %d", events->numEvents);
}

vst::intptr dispatcher(vst::AEffect* effect, int32_t opcode, int32_t index, vst::intptr value, void* ptr, float opt) {
    FakePlugin& p = *self(effect);
    switch (opcode) {
    case vst::effOpen: p.note("open"); return 0;
    case vst::effClose:
        p.note("close");
        if (p.log) std::fclose(p.log);
        delete &p;
        return 0;
    case vst::effSetSampleRate: p.sampleRate = opt; p.note("rate %g", double(opt)); return 0;
    case vst::effSetBlockSize: p.note("block %ld", long(value)); return 0;
    case vst::effMainsChanged: p.resumed = value != 0; p.note("mains %ld", long(value)); return 0;
    case vst::effSetProgram: p.program = int32_t(value); p.note("program %ld", long(value)); return 0;
    case vst::effGetProgram: return p.program;
    case vst::effSetProgramName: p.note("name %s", static_cast<const char*>(ptr)); return 0;
    case vst::effSetChunk:
        p.note("chunk %d %ld %u", index, long(value), checksum(static_cast<const uint8_t*>(ptr), value));
        return 1;
    case vst::effProcessEvents: takeEvents(p, static_cast<const vst::VstEvents*>(ptr)); return 1;
    default: return 0;
    }
}

void setParameter(vst::AEffect* effect, int32_t index, float value) {
    FakePlugin& p = *self(effect);
    p.note("param %d %g", index, double(value));
    if (index >= 0 && index < kParams) p.params[index] = value;
}

float getParameter(vst::AEffect* effect, int32_t index) {
    FakePlugin& p = *self(effect);
    return index >= 0 && index < kParams ? p.params[index] : 0.0f;
}

void play(FakePlugin& p, const Event& e, float* marks, int32_t at) {
    uint8_t kind = e.bytes[0] & 0xF0;
    uint8_t key = e.bytes[1] & 0x7F;
    bool on = kind == 0x90 && e.bytes[2] != 0;
    bool off = kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0);
    if (on) {
        marks[at] = float(key) / 1024.0f;
        if (!p.held[key]) ++p.heldKeys;
        p.held[key] = true;
    } else if (off) {
        marks[at] = -float(key) / 1024.0f;
        if (p.held[key]) --p.heldKeys;
        p.held[key] = false;
        if (p.heldKeys == 0) {
            p.holdForever = p.params[0] >= 1.0f;
            p.holdLeft = static_cast<int64_t>(double(p.params[0]) * kLongestHold * double(p.sampleRate) + 0.5);
        }
    }
}

void processReplacing(vst::AEffect* effect, float**, float** outputs, int32_t frames) {
    FakePlugin& p = *self(effect);
    p.note("process %d", frames);
    if (!p.resumed) p.note("process-while-suspended");
    size_t next = 0;
    for (int32_t i = 0; i < frames; ++i) {
        outputs[1][i] = 0.0f;
        for (; next < p.pending.size() && p.pending[next].deltaFrames <= i; ++next) play(p, p.pending[next], outputs[1], i);
        bool sounding = p.heldKeys > 0 || p.holdForever || p.holdLeft > 0;
        if (p.heldKeys == 0 && p.holdLeft > 0) --p.holdLeft;
        outputs[0][i] = sounding ? kLevel : 0.0f;
    }
    for (; next < p.pending.size(); ++next) p.note("late %d %d", p.pending[next].deltaFrames, frames);
    p.pending.clear();
}

void processAccumulating(vst::AEffect*, float**, float**, int32_t) {}

} // namespace

extern "C" __attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host) {
    if (std::getenv("FAKE_PLUGIN_REFUSE") || !host) return nullptr;
    auto* p = new FakePlugin();
    const char* logPath = std::getenv("FAKE_PLUGIN_LOG");
    if (logPath) p->log = std::fopen(logPath, "w");
    vst::AEffect& e = p->effect;
    e.magic = vst::kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = processAccumulating;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = kPrograms;
    e.numParams = kParams;
    e.numInputs = 0;
    e.numOutputs = 2;
    e.flags = vst::effFlagsCanReplacing | vst::effFlagsIsSynth | vst::effFlagsProgramChunks;
    e.ioRatio = 1.0f;
    e.object = p;
    e.uniqueID = vst::fourCharCode('f', 'A', 'k', 'E');
    e.version = 1;
    e.processReplacing = processReplacing;
    return &e;
}
