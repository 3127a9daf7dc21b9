#pragma once
// One LV2 instance: the same plug-in object a VST host gets from the
// module's entry, driven through its host operations exactly as a VST host
// drives it. The editor side (lv2_ui.cpp) reaches it through instance-access.
#include "platform/vst/aeffect.h"
#include "plugin/lv2/lv2_ports.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lv2host {

// The data of the host's feature with this URI, or none.
const void* featureData(const LV2_Feature* const* features, const char* uri);

// Where the editor's parameter changes and edit gestures go: the open UI's
// write function and touch feature. Called on the user-interface thread.
class UiLink {
public:
    virtual ~UiLink() = default;
    virtual void parameterEdited(int32_t index, float value) = 0;
    virtual void editGesture(int32_t index, bool begin) = 0;
    virtual void editorResized(int32_t width, int32_t height) = 0;
};

// A block's MIDI as the plug-in takes it, in storage made once: the VstEvents
// header followed by its pointer array, and the events they point at.
class EventBlock {
public:
    static constexpr int kCapacity = 512;
    EventBlock();
    void clear() { header()->numEvents = 0; }
    bool full() const { return count() == kCapacity; }
    int count() const { return header()->numEvents; }
    // Three or fewer bytes of one MIDI message at deltaFrames.
    void add(int32_t deltaFrames, const uint8_t* bytes, uint32_t size);
    vst::VstEvents* events() { return header(); }

private:
    vst::VstEvents* header() { return reinterpret_cast<vst::VstEvents*>(storage); }
    const vst::VstEvents* header() const { return reinterpret_cast<const vst::VstEvents*>(storage); }
    alignas(vst::VstEvents) unsigned char storage[offsetof(vst::VstEvents, events) + kCapacity * sizeof(vst::VstEvent*)];
    vst::VstMidiEvent midi[kCapacity];
};

struct Uris {
    LV2_URID midiEvent;
    LV2_URID atomChunk;
    LV2_URID atomInt;
    LV2_URID bankKey;
    LV2_URID programKey;
    LV2_URID maxBlockLength;
    LV2_URID nominalBlockLength;
};

struct Instance {
    vst::AEffect* effect = nullptr;
    double sampleRate = 44100.0;
    int32_t blockSize = 1024;
    Uris uris{};

    const LV2_Atom_Sequence* midiIn = nullptr;
    float* outputs[2] = {nullptr, nullptr};
    const float* controls[kParameterTableSize] = {};
    // Each control port's value as last read; NaN before the first block.
    float lastSeen[kParameterTableSize];
    // After a restored bank the ports are taken as they stand, not applied:
    // the bank already holds what the host's saved port values describe.
    bool adoptPorts = false;
    EventBlock block;

    std::atomic<UiLink*> ui{nullptr};

    vst::intptr dispatch(int32_t opcode, int32_t index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
};

} // namespace lv2host
