// The LV2 editor: the plug-in object's own skinned editor, opened in the
// host's window through the same editor operations a VST host uses. It
// reaches the plug-in object through instance-access; the editor's
// parameter changes go back to the host through the UI's write function.
#include "plugin/editor_link.h"
#include "plugin/lv2/lv2_instance.h"
#include "skin/aeff_gui_editor.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

namespace lv2host {
namespace {

class EditorUi : public UiLink {
public:
    EditorUi(Instance& plugin, LV2UI_Write_Function write, LV2UI_Controller controller)
        : plugin(plugin), write(write), controller(controller) {}

    void parameterEdited(int32_t index, float value) override {
        if (index >= 0 && index < kParameterTableSize)
            write(controller, lv2port::controlPort(index), sizeof value, 0, &value);
    }
    void editGesture(int32_t index, bool begin) override {
        if (touch && index >= 0 && index < kParameterTableSize)
            touch->touch(touch->handle, lv2port::controlPort(index), begin);
    }
    void editorResized(int32_t width, int32_t height) override {
        if (resize && width > 0 && height > 0) resize->ui_resize(resize->handle, width, height);
    }

    // A port value the host reports: the editor shows it. The plug-in takes
    // it at its next block; a value the plug-in already holds needs nothing.
    void portChanged(uint32_t port, float value) {
        const int index = lv2port::parameterOfPort(port);
        if (index < 0 || value == plugin.effect->getParameter(plugin.effect, index)) return;
        if (auto* link = dynamic_cast<EditorLink*>(editor())) link->parameterChanged(index, value);
    }

    vst::AEffEditor* editor() const { return static_cast<vst::AudioEffect*>(plugin.effect->object)->getEditor(); }

    Instance& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    auto* plugin = static_cast<Instance*>(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    if (!parent || !plugin || !write || std::strcmp(pluginUri, lv2port::kPluginUri) != 0) return nullptr;
    auto* ui = new (std::nothrow) EditorUi(*plugin, write, controller);
    if (!ui) return nullptr;
    ui->resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
    ui->touch = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
    // One editor per plug-in object: a second window for the same instance is refused.
    UiLink* none = nullptr;
    if (!ui->editor() || !plugin->ui.compare_exchange_strong(none, ui)) {
        delete ui;
        return nullptr;
    }
    vst::ERect* rect = nullptr;
    plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
    auto* gui = dynamic_cast<AEffGUIEditor*>(ui->editor());
    if (plugin->dispatch(vst::effEditOpen, 0, 0, parent) != 1 || !gui || !gui->getFrame()) {
        plugin->dispatch(vst::effEditClose);
        plugin->ui.store(nullptr);
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(uintptr_t(gui->getFrame()->getWindowId()));
    // The size is the skin's, known once it is open.
    if (plugin->dispatch(vst::effEditGetRect, 0, 0, &rect) && rect)
        ui->editorResized(rect->right - rect->left, rect->bottom - rect->top);
    return ui;
}

void cleanup(LV2UI_Handle handle) {
    auto* ui = static_cast<EditorUi*>(handle);
    ui->plugin.dispatch(vst::effEditClose);
    ui->plugin.ui.store(nullptr);
    delete ui;
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<EditorUi*>(handle)->portChanged(port, value);
}

int idle(LV2UI_Handle handle) {
    static_cast<EditorUi*>(handle)->plugin.dispatch(vst::effEditIdle);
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
