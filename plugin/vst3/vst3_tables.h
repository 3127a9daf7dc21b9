#pragma once
// The tables of functions behind each interface of the plug-in object,
// one file per interface group; each function hands over to the object.
#include "plugin/vst3/vst3_abi.h"

namespace vst3 {

extern const v3_component_cpp kComponentTable;
extern const v3_audio_processor_cpp kProcessorTable;
extern const v3_edit_controller_cpp kControllerTable;
extern const v3_midi_mapping_cpp kMidiMappingTable;
extern const v3_unit_information_cpp kUnitTable;

// FUnknown and IPluginBase, the same for every slot of the object.
v3_result V3_API pluginQuery(void* self, const v3_tuid iid, void** object);
uint32_t V3_API pluginReference(void* self);
uint32_t V3_API pluginRelease(void* self);
v3_result V3_API pluginInitialize(void* self, v3_funknown** context);
v3_result V3_API pluginTerminate(void* self);

} // namespace vst3
