// The LV2 editor: the instrument's skinned editor, opened in the host's
// window. It reaches the instrument through instance-access; edits go back
// to the host through the UI's write function, on the user-interface
// thread only: what the audio thread changed reaches it at idle.
#include "editor/instrument_editor_factory.h"
#include "plugin/lv2/lv2_instance.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

namespace lv2host {
namespace {

class EditorUi final : public EditorHost, public EditorNotices {
public:
    EditorUi(Instance& plugin, LV2UI_Write_Function write, LV2UI_Controller controller)
        : plugin(plugin), write(write), controller(controller) {}
    ~EditorUi() override {
        if (editor) {
            editor->close();
            delete editor;
        }
    }

    // EditorHost
    void performEdit(int32_t index, float value) override { writePort(index, value); }
    void beginEdit(int32_t index) override { touchPort(index, true); }
    void endEdit(int32_t index) override { touchPort(index, false); }
    bool requestSize(int32_t width, int32_t height) override {
        if (!resize || width <= 0 || height <= 0) return false;
        return resize->ui_resize(resize->handle, width, height) == 0;
    }
    const char* formatName() const override { return "LV2"; }

    // EditorNotices: what the instrument posted, taken at idle.
    void parameterChanged(int32_t index, float value) override { editor->notices().parameterChanged(index, value); }
    void learnedParameterMoved(int32_t index, float value) override { writePort(index, value); }

    // A port value the host reports: the editor shows it. The instrument
    // takes it at its next block; a value it already holds needs nothing.
    void portChanged(uint32_t port, float value) {
        const int index = lv2port::parameterOfPort(port);
        if (index < 0 || value == plugin.instrument.parameterValue(index)) return;
        editor->notices().parameterChanged(index, value);
    }

    void idle() {
        plugin.instrument.takeEditorNotices(*this);
        editor->idle();
    }

    Instance& plugin;
    EditorWindow* editor = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;

private:
    void writePort(int32_t index, float value) {
        if (index >= 0 && index < kParameterTableSize)
            write(controller, lv2port::controlPort(index), sizeof value, 0, &value);
    }
    void touchPort(int32_t index, bool begin) {
        if (touch && index >= 0 && index < kParameterTableSize)
            touch->touch(touch->handle, lv2port::controlPort(index), begin);
    }

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
};

// The host's ui:scaleFactor among the UI's options; 0 when it names none.
double hostScale(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    if (!map || !options) return 0;
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* option = options; option->key; option++) {
        if (option->key == scaleKey && option->type == floatType && option->size == sizeof(float) && option->value)
            return double(*static_cast<const float*>(option->value));
    }
    return 0;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    auto* plugin = static_cast<Instance*>(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    if (!parent || !plugin || !write || std::strcmp(pluginUri, lv2port::kPluginUri) != 0) return nullptr;
    // One editor per instance: a second window for the same instance is refused.
    bool none = false;
    if (!plugin->uiOpen.compare_exchange_strong(none, true)) return nullptr;
    EditorUi* ui = nullptr;
    try {
        ui = new EditorUi(*plugin, write, controller);
        ui->resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
        ui->touch = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
        ui->editor = createInstrumentEditor(plugin->instrument);
        if (ui->editor) {
            ui->editor->setHost(ui);
            if (const double scale = hostScale(features); scale > 0) ui->editor->setScale(scale);
            plugin->instrument.clearEditorNotices();
            if (ui->editor->open(parent) && ui->editor->nativeWindow()) {
                *widget = reinterpret_cast<LV2UI_Widget>(ui->editor->nativeWindow());
                // The size is the skin's, known once it is open.
                int32_t width = 0, height = 0;
                if (ui->editor->getSize(width, height)) ui->requestSize(width, height);
                return ui;
            }
        }
    } catch (...) {
    }
    delete ui;
    plugin->uiOpen.store(false);
    return nullptr;
}

void cleanup(LV2UI_Handle handle) {
    auto* ui = static_cast<EditorUi*>(handle);
    Instance& plugin = ui->plugin;
    delete ui;
    plugin.uiOpen.store(false);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<EditorUi*>(handle)->portChanged(port, value);
}

int idle(LV2UI_Handle handle) {
    static_cast<EditorUi*>(handle)->idle();
    return 0;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface = {idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2port::kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace
} // namespace lv2host

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &lv2host::kDescriptor : nullptr;
}
