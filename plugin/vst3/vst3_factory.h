#pragma once
// The module's plug-in factory: one audio-processor class, an instrument.
#include "plugin/vst3/vst3_abi.h"

namespace vst3 {

// The instrument's class, the same on every system.
extern const v3_tuid kPluginClassId;
constexpr const char* kVendor = "Pellorant";
constexpr const char* kVendorUrl = "https://pellorant.example/aurivelle";
constexpr const char* kPluginName = "Aurivelle";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Instrument|Synth";
constexpr const char* kAbiVersion = "VST 3.7.4";

// A new factory with one reference for the caller; null when none can be made.
v3_plugin_factory** newFactory();

} // namespace vst3
