#pragma once
// One MIDI message into a plug-in object in the test process, as a host
// sends it, and a short block so the engine takes it in.
#include "plugin/vst2/vst_synth.h"
#include "tools/host/plugin_host.h"

#include <cstdint>

inline void playMidi(VstSynth& synth, uint8_t status, uint8_t data1, uint8_t data2) {
    host::EventList list;
    list.addMidi(0, status, data1, data2);
    synth.processEvents(list.events());
    float left[16] = {}, right[16] = {};
    float* outputs[2] = {left, right};
    synth.processReplacing(nullptr, outputs, 16);
}
