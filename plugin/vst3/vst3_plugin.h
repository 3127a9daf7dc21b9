#pragma once
// The VST3 plug-in: one object that is both the component (with its audio
// processor) and the edit controller. The editor acts on the instrument
// directly, as in every format, so the controller must live beside it; one
// object gives it that without passing pointers through messages. Each
// interface is a slot of this object; each host call becomes one operation
// of the instrument, and no rule of the instrument lives here.
#include "instrument/instrument.h"
#include "plugin/vst3/vst3_object.h"

#include <atomic>
#include <cstdint>

namespace vst3 {

class PlugView;

class Plugin final : private InstrumentShell {
public:
    // Reference count 1, owned by the caller; null when it cannot be made.
    static Plugin* create();

    // FUnknown, shared by every slot.
    v3_result queryInterface(const v3_tuid iid, void** object);
    uint32_t addReference() { return references.add(); }
    uint32_t releaseReference();

    // IPluginBase
    v3_result initialize(v3_funknown** context);
    v3_result terminate();

    // IComponent
    int32_t busCount(int32_t type, int32_t direction) const;
    v3_result busInfo(int32_t type, int32_t direction, int32_t index, v3_bus_info& info) const;
    v3_result activateBus(int32_t type, int32_t direction, int32_t index, bool state);
    v3_result setActive(bool state);
    v3_result setState(v3_bstream** stream);
    v3_result getState(v3_bstream** stream);

    // IAudioProcessor
    v3_result setBusArrangements(const v3_speaker_arrangement* inputs, int32_t inputCount,
                                 const v3_speaker_arrangement* outputs, int32_t outputCount);
    v3_result busArrangement(int32_t direction, int32_t index, v3_speaker_arrangement& arrangement) const;
    v3_result setupProcessing(const v3_process_setup& setup);
    v3_result setProcessing(bool state);
    v3_result process(v3_process_data& data);

    // IEditController
    int32_t parameterCount() const;
    v3_result parameterInfo(int32_t place, v3_param_info& info) const;
    v3_result valueText(v3_param_id id, double normalised, int16_t* text) const;
    v3_result valueOfText(v3_param_id id, const int16_t* text, double& normalised) const;
    double normalisedOf(v3_param_id id) const;
    v3_result setNormalised(v3_param_id id, double normalised);
    v3_result setComponentHandler(v3_component_handler** handler);
    v3_plugin_view** createView(const char* name);

    // IMidiMapping
    v3_result midiAssignment(int32_t bus, int16_t channel, int16_t controller, v3_param_id& id) const;

    // IUnitInfo
    int32_t unitCount() const { return 1; }
    v3_result unitInfo(int32_t index, v3_unit_info& info) const;
    int32_t programListCount() const { return 1; }
    v3_result programListInfo(int32_t index, v3_program_list_info& info) const;
    v3_result programName(int32_t list, int32_t program, int16_t* name) const;

    // What the view asks of the controller. [user-interface thread]
    void beginEdit(int32_t index);
    void performEdit(int32_t index, float value);
    void endEdit(int32_t index);
    // Tells the host what changed on the audio thread since the last call.
    void tellHost();
    void viewClosed(PlugView* view);

    Instrument& core() { return instrument; }

private:
    Plugin();
    ~Plugin() override;

    // InstrumentShell
    bool refreshHostDisplay() override;
    void learnedParameterMoved(int32_t index, float value) override;

    void render(v3_process_data& data, float* left, float* right);
    void applyParametersNow(v3_process_data& data);
    void reportParameter(v3_param_id id, double normalised);

    ReferenceCount references;
    Instrument instrument{*this};
    Slot component, processor, controller, midiMapping, unitInformation;
    v3_funknown** hostContext = nullptr;
    v3_component_handler** handler = nullptr;
    PlugView* view = nullptr;
    bool active = false;
    int32_t maxBlock = 0;
    // The block being processed: where a learned controller's move goes.
    v3_param_changes** outputChanges = nullptr;
    // Something changed all values (a program) or one (a learned
    // controller): the host re-reads them on the user-interface thread.
    std::atomic<bool> valuesChanged{false};
};

} // namespace vst3
