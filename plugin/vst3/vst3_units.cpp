// IUnitInfo: one root unit holding the list of 128 programs, which the
// program-change parameter selects.
#include "plugin/vst3/vst3_parameters.h"
#include "plugin/vst3/vst3_plugin.h"
#include "plugin/vst3/vst3_tables.h"
#include "plugin/vst3/vst3_text.h"

#include <cstring>

namespace vst3 {

v3_result Plugin::unitInfo(int32_t index, v3_unit_info& info) const {
    if (index != 0) return V3_INVALID_ARG;
    std::memset(&info, 0, sizeof info);
    info.id = kRootUnitId;
    info.parent_unit_id = kNoParentUnitId;
    toUtf16("Aurivelle", info.name, 128);
    info.program_list_id = kProgramListId;
    return V3_OK;
}

v3_result Plugin::programListInfo(int32_t index, v3_program_list_info& info) const {
    if (index != 0) return V3_INVALID_ARG;
    std::memset(&info, 0, sizeof info);
    info.id = kProgramListId;
    toUtf16("Programs", info.name, 128);
    info.programCount = kProgramCount;
    return V3_OK;
}

v3_result Plugin::programName(int32_t list, int32_t program, int16_t* name) const {
    if (list != kProgramListId || program < 0 || program >= kProgramCount) return V3_INVALID_ARG;
    char text[kProgramNameSize + 1] = {};
    instrument.programName(program, text);
    toUtf16(text, name, 128);
    return V3_OK;
}

namespace {

Plugin& plugin(void* self) { return ownerOf<Plugin>(self); }

int32_t V3_API unitCount(void* self) { return plugin(self).unitCount(); }

v3_result V3_API unitInfo(void* self, int32_t index, v3_unit_info* info) {
    if (!info) return V3_INVALID_ARG;
    return guarded("getUnitInfo", [&] { return plugin(self).unitInfo(index, *info); });
}

int32_t V3_API programListCount(void* self) { return plugin(self).programListCount(); }

v3_result V3_API programListInfo(void* self, int32_t index, v3_program_list_info* info) {
    if (!info) return V3_INVALID_ARG;
    return guarded("getProgramListInfo", [&] { return plugin(self).programListInfo(index, *info); });
}

v3_result V3_API programName(void* self, int32_t list, int32_t program, v3_str_128 name) {
    if (!name) return V3_INVALID_ARG;
    return guarded("getProgramName", [&] { return plugin(self).programName(list, program, name); });
}

v3_result V3_API programInfo(void*, int32_t, int32_t, const char*, v3_str_128) { return V3_FALSE; }
v3_result V3_API hasPitchNames(void*, int32_t, int32_t) { return V3_FALSE; }
v3_result V3_API pitchName(void*, int32_t, int32_t, int16_t, v3_str_128) { return V3_FALSE; }
int32_t V3_API selectedUnit(void*) { return kRootUnitId; }
v3_result V3_API selectUnit(void*, int32_t unit) { return unit == kRootUnitId ? V3_OK : V3_FALSE; }

v3_result V3_API unitByBus(void*, int32_t, int32_t, int32_t, int32_t, int32_t* unit) {
    if (!unit) return V3_INVALID_ARG;
    *unit = kRootUnitId;
    return V3_OK;
}

v3_result V3_API setUnitProgramData(void*, int32_t, int32_t, v3_bstream**) { return V3_NOT_IMPLEMENTED; }

} // namespace

const v3_unit_information_cpp kUnitTable = {
    {pluginQuery, pluginReference, pluginRelease},
    {unitCount, unitInfo, programListCount, programListInfo, programName, programInfo, hasPitchNames, pitchName,
     selectedUnit, selectUnit, unitByBus, setUnitProgramData},
};

} // namespace vst3
