// IEditController and IMidiMapping: what the host shows of the parameters,
// its handler for the editor's edits, and the view.
//   get_parameter_info               the catalogue's labels, short names, steps
//   get_parameter_string_for_value   parameterValueText / program names
//   get_parameter_normalised         Instrument::parameterValue, currentProgram
//   get_midi_controller_assignment   every controller, pressure and bend -> hidden parameters
//   create_view                      the instrument's editor
#include "plugin/vst3/vst3_parameters.h"
#include "plugin/vst3/vst3_plugin.h"
#include "plugin/vst3/vst3_tables.h"
#include "plugin/vst3/vst3_text.h"
#include "plugin/vst3/vst3_view.h"

#include <cstdlib>
#include <cstring>

namespace vst3 {
namespace {

// The name VST3 hosts pass to ask for an editor; createView compares it byte for byte and refuses
// any other.
constexpr const char* kEditorViewName = "editor";
constexpr size_t kValueTextSize = 64;

} // namespace

// The hidden MIDI parameters count too. A host walks the places from 0 to one less than this, the
// same range describeParameter accepts.
int32_t Plugin::parameterCount() const { return kListedParameterCount; }

v3_result Plugin::parameterInfo(int32_t place, v3_param_info& info) const {
    return describeParameter(place, info) ? V3_OK : V3_INVALID_ARG;
}

// The text is built as 8-bit characters in a local buffer and widened at the end, so an unknown id
// returns before the host's buffer is touched. The 128 is the length of the host's string in
// UTF-16 units, not bytes.
v3_result Plugin::valueText(v3_param_id id, double normalised, int16_t* text) const {
    const ParameterRef ref = parameterOf(id);
    char shown[kValueTextSize] = {};
    switch (ref.role) {
    case ParameterRole::instrument: instrumentValueText(ref.index, normalised, shown, sizeof shown); break;
    // programName is given no size, so kValueTextSize has to cover the longest name it can write.
    case ParameterRole::program: instrument.programName(programOf(normalised), shown); break;
    case ParameterRole::midi: std::snprintf(shown, sizeof shown, "%.3f", normalised); break;
    case ParameterRole::none: return V3_INVALID_ARG;
    }
    toUtf16(shown, text, 128);
    return V3_OK;
}

// Writes normalised only when the text names a value; on V3_FALSE the host's number stays as it
// was. MIDI parameters and unknown ids accept no text.
v3_result Plugin::valueOfText(v3_param_id id, const int16_t* text, double& normalised) const {
    const ParameterRef ref = parameterOf(id);
    const std::string typed = fromUtf16(text, 128);
    if (ref.role == ParameterRole::instrument)
        return instrumentValueOfText(ref.index, typed.c_str(), normalised) ? V3_OK : V3_FALSE;
    if (ref.role == ParameterRole::program) {
        char name[kValueTextSize];
        for (int32_t p = 0; p < kProgramCount; ++p) {
            instrument.programName(p, name);
            // Program names must match exactly, case and blanks included, unlike step labels. When
            // two programs share a name, the lower number wins.
            if (typed == name) {
                normalised = programValue(p);
                return V3_OK;
            }
        }
        return V3_FALSE;
    }
    return V3_FALSE;
}

// Instrument and program values are read live from the instrument, so a re-read by the host after
// tellHost sees the present state.
double Plugin::normalisedOf(v3_param_id id) const {
    const ParameterRef ref = parameterOf(id);
    if (ref.role == ParameterRole::instrument) return normalisedValue(ref.index, instrument.parameterValue(ref.index));
    if (ref.role == ParameterRole::program) return programValue(instrument.currentProgram());
    // No controller value is looked up: these parameters answer with the resting values
    // describeController gives as defaults, the middle for pitch bend and 0 for the rest. An
    // unknown id has index -1 and also reads as 0.
    return ref.index == kPitchBend ? 0.5 : 0.0;
}

// The host's copy of a value: the processor takes the change from the
// host's parameter queues at its sample, so nothing is applied here (an
// older value from the host's display would otherwise jump in between).
v3_result Plugin::setNormalised(v3_param_id id, double) {
    // A call from the host is a chance to deliver a change flagged earlier by refreshHostDisplay
    // or learnedParameterMoved. It comes before the id is judged, so an unknown id delivers it
    // too.
    tellHost();
    return parameterOf(id).role == ParameterRole::none ? V3_INVALID_ARG : V3_OK;
}

v3_result Plugin::setComponentHandler(v3_component_handler** newHandler) {
    // Setting the same handler again must not take a second reference, since a single one is given
    // back later.
    if (newHandler == handler) return V3_OK;
    // The new handler is referenced before the old one is let go, so an object reachable through
    // both never drops to zero in between. Null is accepted and leaves the plug-in without a
    // handler.
    if (newHandler) v3_cpp_obj_ref(newHandler);
    release(handler);
    handler = newHandler;
    return V3_OK;
}

v3_plugin_view** Plugin::createView(const char* name) {
    // One view at a time: while view is set a second request gets null, until viewClosed clears
    // it.
    if (!name || std::strcmp(name, kEditorViewName) != 0 || view) return nullptr;
    view = PlugView::create(*this);
    return view ? view->asInterface() : nullptr;
}

// The table index doubles as the parameter id, so it is range-checked before the cast; -1 would
// otherwise turn into a huge unsigned id. Without a handler the edit is not reported. The same
// holds for performEdit and endEdit.
void Plugin::beginEdit(int32_t index) {
    if (handler && index >= 0 && index < kParameterCount) v3_cpp_obj(handler)->begin_edit(handler, v3_param_id(index));
}

// Takes the instrument's own value; the host gets it normalised, so a stepped parameter is sent as
// its step divided by the last step.
void Plugin::performEdit(int32_t index, float value) {
    if (handler && index >= 0 && index < kParameterCount)
        v3_cpp_obj(handler)->perform_edit(handler, v3_param_id(index), normalisedValue(index, value));
}

void Plugin::endEdit(int32_t index) {
    if (handler && index >= 0 && index < kParameterCount) v3_cpp_obj(handler)->end_edit(handler, v3_param_id(index));
}

// Every channel's controllers reach the one instrument, which plays all channels alike.
v3_result Plugin::midiAssignment(int32_t bus, int16_t channel, int16_t controller, v3_param_id& id) const {
    if (bus != 0 || channel < 0 || channel > 15 || controller < 0 || controller >= kControllerNumberCount)
        return V3_FALSE;
    // Controller 74 becomes id 2074; parameterOf turns that back into controller 74, and
    // midiMessageOf makes the message from it.
    id = kFirstMidiParameterId + v3_param_id(controller);
    return V3_OK;
}

namespace {

// self is the address of the slot the host called through, not of the Plugin, so it must be
// resolved through the slot's owner and never cast directly.
Plugin& plugin(void* self) { return ownerOf<Plugin>(self); }

// The component's state reaches the controller through the one object.
v3_result V3_API setComponentState(void*, v3_bstream** stream) { return stream ? V3_OK : V3_INVALID_ARG; }

// The controller keeps nothing of its own.
v3_result V3_API setControllerState(void*, v3_bstream** stream) { return stream ? V3_OK : V3_INVALID_ARG; }
// Writes nothing to the stream and still answers V3_OK, so saving the controller's state succeeds
// with no data.
v3_result V3_API getControllerState(void*, v3_bstream** stream) { return stream ? V3_OK : V3_INVALID_ARG; }

int32_t V3_API parameterCount(void* self) {
    // If the call throws, the host sees an empty parameter list.
    return guardedOr<int32_t>(0, [&] { return plugin(self).parameterCount(); });
}

v3_result V3_API parameterInfo(void* self, int32_t place, v3_param_info* info) {
    if (!info) return V3_INVALID_ARG;
    return guarded("getParameterInfo", [&] { return plugin(self).parameterInfo(place, *info); });
}

v3_result V3_API stringForValue(void* self, v3_param_id id, double normalised, v3_str_128 text) {
    if (!text) return V3_INVALID_ARG;
    return guarded("getParamStringByValue", [&] { return plugin(self).valueText(id, normalised, text); });
}

// The null checks stand before the guarded call because the lambda dereferences normalised to bind
// a reference.
v3_result V3_API valueForString(void* self, v3_param_id id, int16_t* text, double* normalised) {
    if (!text || !normalised) return V3_INVALID_ARG;
    return guarded("getParamValueByString", [&] { return plugin(self).valueOfText(id, text, *normalised); });
}

// Needs no object: the conversion depends on the id and the static tables alone, as does
// plainToNormalised.
double V3_API normalisedToPlain(void*, v3_param_id id, double normalised) {
    return guardedOr<double>(0.0, [&] { return toPlain(id, normalised); });
}

double V3_API plainToNormalised(void*, v3_param_id id, double plain) {
    return guardedOr<double>(0.0, [&] { return toNormalised(id, plain); });
}

double V3_API parameterNormalised(void* self, v3_param_id id) {
    return guardedOr<double>(0.0, [&] { return plugin(self).normalisedOf(id); });
}

v3_result V3_API setParameterNormalised(void* self, v3_param_id id, double normalised) {
    return guarded("setParamNormalized", [&] { return plugin(self).setNormalised(id, normalised); });
}

v3_result V3_API setComponentHandler(void* self, v3_component_handler** handler) {
    return guarded("setComponentHandler", [&] { return plugin(self).setComponentHandler(handler); });
}

v3_plugin_view** V3_API createView(void* self, const char* name) {
    return guardedOr<v3_plugin_view**>(nullptr, [&] { return plugin(self).createView(name); });
}

v3_result V3_API midiAssignment(void* self, int32_t bus, int16_t channel, int16_t controller, v3_param_id* id) {
    if (!id) return V3_INVALID_ARG;
    return guarded("getMidiControllerAssignment",
                   [&] { return plugin(self).midiAssignment(bus, channel, controller, *id); });
}

} // namespace

// The host calls these by position, so the order is part of the interface. setComponentState and
// setControllerState have the same signature, and swapping them would still compile.
const v3_edit_controller_cpp kControllerTable = {
    {pluginQuery, pluginReference, pluginRelease},
    {pluginInitialize, pluginTerminate},
    {setComponentState, setControllerState, getControllerState, parameterCount, parameterInfo, stringForValue,
     valueForString, normalisedToPlain, plainToNormalised, parameterNormalised, setParameterNormalised,
     setComponentHandler, createView},
};

// Starts with the same query and reference functions as kControllerTable, so both interfaces share
// one object, one reference count and one set of answers to queries.
const v3_midi_mapping_cpp kMidiMappingTable = {
    {pluginQuery, pluginReference, pluginRelease},
    {midiAssignment},
};

} // namespace vst3
