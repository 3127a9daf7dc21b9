#pragma once
// A controller change into a loaded module, as a host sends it, and one
// short block so the engine takes it in.
#include <cstdint>

#include "tools/host/plugin_host.h"

inline void sendController(host::PluginHost& plugin, uint8_t controller, uint8_t value) {
    host::EventList list;
    list.addMidi(0, 0xB0, controller, value);
    plugin.processEvents(list.events());
    float left[64], right[64];
    float* outputs[2] = {left, right};
    plugin.processReplacing(outputs, 64);
}
