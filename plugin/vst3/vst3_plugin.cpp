// The plug-in object: its interfaces, its life, and what the instrument
// tells the host through it.
#include "plugin/vst3/vst3_plugin.h"

#include "plugin/vst3/vst3_parameters.h"
#include "plugin/vst3/vst3_tables.h"
#include "plugin/vst3/vst3_view.h"

#include <new>

namespace vst3 {

// Each slot pairs one interface's table with this same object; the slot's address is what the host
// receives as that interface.
Plugin::Plugin()
    : component{&kComponentTable, this},
      processor{&kProcessorTable, this},
      controller{&kControllerTable, this},
      midiMapping{&kMidiMappingTable, this},
      unitInformation{&kUnitTable, this} {}

Plugin::~Plugin() {
    // release skips null and clears the pointer, so nothing is given back twice when terminate ran
    // before.
    release(handler);
    release(hostContext);
}

Plugin* Plugin::create() { return new (std::nothrow) Plugin(); }

uint32_t Plugin::releaseReference() {
    const uint32_t left = references.release();
    // After the delete no member may be touched, hence the local count.
    if (left == 0) delete this;
    return left;
}

v3_result Plugin::queryInterface(const v3_tuid iid, void** object) {
    Slot* slot = nullptr;
    // The base interfaces resolve to the component slot whichever slot was asked, so a host
    // comparing the base pointers sees one object.
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_base_iid) || sameId(iid, v3_component_iid))
        slot = &component;
    else if (sameId(iid, v3_audio_processor_iid)) slot = &processor;
    else if (sameId(iid, v3_edit_controller_iid)) slot = &controller;
    else if (sameId(iid, v3_midi_mapping_iid)) slot = &midiMapping;
    else if (sameId(iid, v3_unit_information_iid)) slot = &unitInformation;
    if (!slot) {
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    // The count belongs to the whole object, not to the slot, so any interface the host still
    // holds keeps all of them alive.
    addReference();
    *object = slot;
    return V3_OK;
}

// Hosts that treat the component and the controller apart initialize the
// one object twice; it is set up once.
v3_result Plugin::initialize(v3_funknown** context) {
    // The first context stays; a later one is accepted but gets no reference. Null is refused even
    // after a successful call.
    if (hostContext || !context) return context ? V3_OK : V3_INVALID_ARG;
    v3_cpp_obj_ref(context);
    hostContext = context;
    return V3_OK;
}

// May be called twice, as release ignores null. With hostContext cleared, a later initialize takes
// a fresh context.
v3_result Plugin::terminate() {
    release(handler);
    release(hostContext);
    return V3_OK;
}

bool Plugin::refreshHostDisplay() {
    // Just raises the flag; tellHost passes it on at the host's next setNormalised.
    valuesChanged.store(true, std::memory_order_release);
    return false;
}

// [audio] The host records the move from the block's output changes, and
// re-reads every value on its user-interface thread.
void Plugin::learnedParameterMoved(int32_t index, float value) {
    reportParameter(v3_param_id(index), normalisedValue(index, value));
    valuesChanged.store(true, std::memory_order_release);
}

void Plugin::reportParameter(v3_param_id id, double normalised) {
    // With no output list the move is not written, but the flag set by learnedParameterMoved still
    // makes the host re-read the value.
    if (!outputChanges) return;
    int32_t place = 0;
    v3_param_value_queue** queue = v3_cpp_obj(outputChanges)->add_param_data(outputChanges, &id, &place);
    if (!queue) return;
    int32_t point = 0;
    // The 0 is the sample offset: the point sits at the start of the block.
    v3_cpp_obj(queue)->add_point(queue, 0, normalised, &point);
}

void Plugin::tellHost() {
    // The handler is tested first, so without one the flag stays raised for later. The exchange
    // reads and clears in one step, before the host is called: a change arriving meanwhile raises
    // it again, and a host that calls setNormalised from within the restart finds it clear.
    if (!handler || !valuesChanged.exchange(false, std::memory_order_acq_rel)) return;
    v3_cpp_obj(handler)->restart_component(handler, V3_RESTART_PARAM_VALUES_CHANGED);
}

void Plugin::viewClosed(PlugView* closed) {
    // A view other than the current one must not clear the pointer; once it is null, createView
    // can make a new view.
    if (view == closed) view = nullptr;
}

v3_result V3_API pluginQuery(void* self, const v3_tuid iid, void** object) {
    if (!object) return V3_INVALID_ARG;
    return guarded("queryInterface", [&] { return ownerOf<Plugin>(self).queryInterface(iid, object); });
}

uint32_t V3_API pluginReference(void* self) { return ownerOf<Plugin>(self).addReference(); }

uint32_t V3_API pluginRelease(void* self) {
    return guardedOr<uint32_t>(0, [&] { return ownerOf<Plugin>(self).releaseReference(); });
}

v3_result V3_API pluginInitialize(void* self, v3_funknown** context) {
    return guarded("initialize", [&] { return ownerOf<Plugin>(self).initialize(context); });
}

v3_result V3_API pluginTerminate(void* self) {
    return guarded("terminate", [&] { return ownerOf<Plugin>(self).terminate(); });
}

} // namespace vst3
