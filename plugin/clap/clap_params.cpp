// clap.params: the catalogue's 42 parameters, their values as the host
// sees them, their text both ways, and the flush of changes made while the
// host is not processing.
#include "plugin/clap/clap_extensions.h"
#include "plugin/clap/clap_guard.h"
#include "plugin/clap/clap_param_values.h"
#include "plugin/clap/clap_plugin.h"
#include "plugin/clap/clap_text_value.h"

#include <cmath>
#include <cstdio>

namespace clapshell {
namespace {

uint32_t count(const clap_plugin_t*) { return kParameterCount; }

bool describe(int32_t index, clap_param_info_t& info) {
    const CatalogueEntry& entry = kParameterCatalogue[index];
    info = {};
    info.id = clap_id(index);
    info.flags = CLAP_PARAM_IS_AUTOMATABLE | (isStepped(index) ? CLAP_PARAM_IS_STEPPED : 0);
    info.cookie = nullptr;
    std::snprintf(info.name, sizeof info.name, "%s", entry.label);
    std::snprintf(info.module, sizeof info.module, "%s", entry.group);
    info.min_value = 0.0;
    info.max_value = largestHostValue(index);
    info.default_value = hostValueOf(index, entry.defaultValue);
    return true;
}

bool getInfo(const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
    return guarded("params.get_info", false,
                   [&] { return info && isParameterId(clap_id(index)) && describe(int32_t(index), *info); });
}

bool getValue(const clap_plugin_t* p, clap_id id, double* value) {
    return guarded("params.get_value", false, [&] {
        if (!value || !isParameterId(id) || !ClapPlugin::of(p).ready()) return false;
        *value = hostValueOf(int32_t(id), ClapPlugin::of(p).core().parameterValue(int32_t(id)));
        return true;
    });
}

bool valueToText(const clap_plugin_t*, clap_id id, double value, char* display, uint32_t size) {
    return guarded("params.value_to_text", false, [&] {
        if (!display || size == 0 || !isParameterId(id) || !std::isfinite(value)) return false;
        parameterValueText(int32_t(id), storedValueOf(int32_t(id), value), display, size);
        return true;
    });
}

bool textToValue(const clap_plugin_t*, clap_id id, const char* display, double* value) {
    return guarded("params.text_to_value", false,
                   [&] { return display && value && isParameterId(id) && valueOfText(int32_t(id), display, *value); });
}

void flush(const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
    guardedVoid("params.flush", [&] { ClapPlugin::of(p).flush(in, out); });
}

} // namespace

const clap_plugin_params_t kParams = {count, getInfo, getValue, valueToText, textToValue, flush};

} // namespace clapshell
