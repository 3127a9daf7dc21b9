// The LV2 plug-in: the module's own plug-in object, created through the
// module entry a VST host calls and driven through the same host operations.
#include "plugin/lv2/lv2_instance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

extern "C" vst::AEffect* VSTPluginMain(vst::HostCallback audioMaster);

namespace lv2host {

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

EventBlock::EventBlock() {
    std::memset(storage, 0, sizeof storage);
    std::memset(midi, 0, sizeof midi);
    // The list is longer than its declared two entries, as hosts make it.
    auto** slots = reinterpret_cast<vst::VstEvent**>(storage + offsetof(vst::VstEvents, events));
    for (int i = 0; i < kCapacity; ++i) {
        midi[i].type = vst::kVstMidiType;
        midi[i].byteSize = sizeof(vst::VstMidiEvent);
        slots[i] = reinterpret_cast<vst::VstEvent*>(&midi[i]);
    }
}

void EventBlock::add(int32_t deltaFrames, const uint8_t* bytes, uint32_t size) {
    vst::VstMidiEvent& event = midi[header()->numEvents++];
    event.deltaFrames = deltaFrames;
    for (uint32_t i = 0; i < 3; ++i) event.midiData[i] = char(i < size ? bytes[i] : 0);
}

namespace {

// The plug-in asks its host for the sample rate while it is being built,
// before the instance could be recorded in its record. Builds take turns, so
// the one under way is the only record without an owner. Not thread-local:
// a module's dynamic thread storage can outlive the module once a host
// unloads it.
std::mutex buildTurn;
Instance* instanceBeingBuilt = nullptr;

Instance* instanceOf(vst::AEffect* effect) {
    if (effect && effect->user) return static_cast<Instance*>(effect->user);
    return instanceBeingBuilt;
}

vst::intptr hostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, vst::intptr value, void* /*ptr*/,
                         float opt) {
    Instance* self = instanceOf(effect);
    UiLink* ui = self ? self->ui.load() : nullptr;
    switch (opcode) {
    case vst::audioMasterVersion: return vst::kVstVersion;
    case vst::audioMasterGetSampleRate: return self ? vst::intptr(std::lround(self->sampleRate)) : 0;
    case vst::audioMasterGetBlockSize: return self ? self->blockSize : 0;
    case vst::audioMasterWantMidi: return 1;
    case vst::audioMasterAutomate:
        if (ui) ui->parameterEdited(index, opt);
        return 0;
    case vst::audioMasterBeginEdit:
    case vst::audioMasterEndEdit:
        if (ui) ui->editGesture(index, opcode == vst::audioMasterBeginEdit);
        return ui ? 1 : 0;
    case vst::audioMasterSizeWindow:
        if (ui) ui->editorResized(index, int32_t(value));
        return ui ? 1 : 0;
    default: return 0;
    }
}

// The nominal length is what most blocks will be; the maximum only a bound.
void takeBlockLength(Instance& self, const LV2_Options_Option* options) {
    int32_t nominal = 0, maximum = 0;
    for (const LV2_Options_Option* o = options; o && o->key; ++o) {
        if (o->type != self.uris.atomInt || o->size != sizeof(int32_t) || !o->value) continue;
        const int32_t frames = *static_cast<const int32_t*>(o->value);
        if (o->key == self.uris.nominalBlockLength) nominal = frames;
        else if (o->key == self.uris.maxBlockLength) maximum = frames;
    }
    if (nominal > 0) self.blockSize = nominal;
    else if (maximum > 0) self.blockSize = maximum;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    if (!map || !(rate > 0.0)) return nullptr;
    auto* self = new (std::nothrow) Instance;
    if (!self) return nullptr;
    self->sampleRate = rate;
    self->uris = {map->map(map->handle, LV2_MIDI__MidiEvent),
                  map->map(map->handle, LV2_ATOM__Chunk),
                  map->map(map->handle, LV2_ATOM__Int),
                  map->map(map->handle, lv2port::kBankKey),
                  map->map(map->handle, lv2port::kProgramKey),
                  map->map(map->handle, LV2_BUF_SIZE__maxBlockLength),
                  map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength)};
    takeBlockLength(*self, static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options)));
    for (float& v : self->lastSeen) v = NAN;

    {
        std::lock_guard<std::mutex> turn(buildTurn);
        instanceBeingBuilt = self;
        self->effect = VSTPluginMain(&hostCallback);
        instanceBeingBuilt = nullptr;
    }
    if (!self->effect) {
        delete self;
        return nullptr;
    }
    self->effect->user = self;
    self->dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(rate));
    self->dispatch(vst::effSetBlockSize, 0, self->blockSize);
    return self;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto& self = *static_cast<Instance*>(handle);
    if (port == lv2port::kMidiInPort) self.midiIn = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == lv2port::kLeftOutPort) self.outputs[0] = static_cast<float*>(data);
    else if (port == lv2port::kRightOutPort) self.outputs[1] = static_cast<float*>(data);
    else if (int p = lv2port::parameterOfPort(port); p >= 0) self.controls[p] = static_cast<const float*>(data);
}

void activate(LV2_Handle handle) { static_cast<Instance*>(handle)->dispatch(vst::effMainsChanged, 0, 1); }
void deactivate(LV2_Handle handle) { static_cast<Instance*>(handle)->dispatch(vst::effMainsChanged, 0, 0); }

// Control ports that moved since the last block go to the plug-in, unless
// the plug-in already holds that value (the editor set it, or a program did).
void applyControls(Instance& self) {
    for (int i = 0; i < kParameterTableSize; ++i) {
        if (!self.controls[i]) continue;
        const float v = *self.controls[i];
        if (v == self.lastSeen[i] || (std::isnan(v) && std::isnan(self.lastSeen[i]))) continue;
        self.lastSeen[i] = v;
        if (self.adoptPorts || std::isnan(v)) continue;
        if (v != self.effect->getParameter(self.effect, i)) self.effect->setParameter(self.effect, i, v);
    }
    self.adoptPorts = false;
}

// The block's MIDI goes in as the plug-in's event list, each event at its
// frame. A block with more events than the list holds is rendered in parts;
// a part ends where its last event acts, so every event keeps its sample.
void render(Instance& self, uint32_t frames) {
    const LV2_Atom_Sequence* sequence = self.midiIn;
    const LV2_Atom_Event* event = sequence ? lv2_atom_sequence_begin(&sequence->body) : nullptr;
    auto atEnd = [&] { return !sequence || lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, event); };
    uint32_t start = 0;
    while (start < frames) {
        self.block.clear();
        uint32_t end = frames, lastFrame = start;
        for (; !atEnd(); event = lv2_atom_sequence_next(event)) {
            const uint32_t size = event->body.size;
            if (event->body.type != self.uris.midiEvent || size == 0 || size > 3) continue;
            int64_t at = event->time.frames;
            at = at < start ? start : (at >= frames ? frames - 1 : at);
            if (self.block.full()) {
                end = lastFrame > start ? lastFrame : start + 1;
                break;
            }
            self.block.add(int32_t(at - start), reinterpret_cast<const uint8_t*>(event + 1), size);
            lastFrame = uint32_t(at);
        }
        self.dispatch(vst::effProcessEvents, 0, 0, self.block.events());
        float* outputs[2] = {self.outputs[0] + start, self.outputs[1] + start};
        self.effect->processReplacing(self.effect, nullptr, outputs, int32_t(end - start));
        start = end;
    }
}

void run(LV2_Handle handle, uint32_t frames) {
    auto& self = *static_cast<Instance*>(handle);
    if (!self.outputs[0] || !self.outputs[1]) return;
    applyControls(self);
    render(self, frames);
}

void cleanup(LV2_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    self->dispatch(vst::effClose);  // the plug-in deletes itself
    delete self;
}

constexpr uint32_t kStateFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    auto& self = *static_cast<Instance*>(handle);
    void* bank = nullptr;
    const auto size = self.dispatch(vst::effGetChunk, 0, 0, &bank);
    if (!bank || size <= 0) return LV2_STATE_ERR_UNKNOWN;
    const int32_t program = int32_t(self.dispatch(vst::effGetProgram));
    LV2_State_Status status = store(state, self.uris.bankKey, bank, size_t(size), self.uris.atomChunk, kStateFlags);
    if (status != LV2_STATE_SUCCESS) return status;
    return store(state, self.uris.programKey, &program, sizeof program, self.uris.atomInt, kStateFlags);
}

// The bank goes through the plug-in's own chunk restore, with its checks.
LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    auto& self = *static_cast<Instance*>(handle);
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    int32_t program = -1;
    if (const void* value = retrieve(state, self.uris.programKey, &size, &type, &flags)) {
        if (type != self.uris.atomInt || size != sizeof program) return LV2_STATE_ERR_BAD_TYPE;
        std::memcpy(&program, value, sizeof program);
    }
    const void* bank = retrieve(state, self.uris.bankKey, &size, &type, &flags);
    if (bank && type != self.uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (program >= 0 && program < kProgramCount) self.dispatch(vst::effSetProgram, 0, program);
    if (!bank) return LV2_STATE_SUCCESS;
    const int32_t chunkSize = size > size_t(INT32_MAX) ? INT32_MAX : int32_t(size);
    self.dispatch(vst::effSetChunk, 0, chunkSize, const_cast<void*>(bank));
    if (size != size_t(kBankChunkSize)) return LV2_STATE_ERR_UNKNOWN;
    self.adoptPorts = true;
    return LV2_STATE_SUCCESS;
}

uint32_t getOptions(LV2_Handle, LV2_Options_Option*) { return LV2_OPTIONS_ERR_UNKNOWN; }

uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options) {
    auto& self = *static_cast<Instance*>(handle);
    takeBlockLength(self, options);
    self.dispatch(vst::effSetBlockSize, 0, self.blockSize);
    return LV2_OPTIONS_SUCCESS;
}

const void* extensionData(const char* uri) {
    static const LV2_State_Interface state = {save, restore};
    static const LV2_Options_Interface options = {getOptions, setOptions};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &options;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {lv2port::kPluginUri, instantiate, connectPort, activate, run,
                                    deactivate, cleanup, extensionData};

} // namespace
} // namespace lv2host

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &lv2host::kDescriptor : nullptr;
}
