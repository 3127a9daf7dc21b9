#pragma once
// The editor as a VST3 host embeds it: an IPlugView in the host's X11
// window (its idle driven by a timer on the host's IRunLoop) or HWND (its
// idle driven by a Windows timer). The editor's edits become the host's
// begin, perform and end edit; its size requests go to the host's frame.
#include "instrument/editor_channel.h"
#include "plugin/vst3/vst3_object.h"

namespace vst3 {

class Plugin;

class PlugView final : private EditorHost, private EditorNotices {
public:
    // Reference count 1; null without an editor.
    static PlugView* create(Plugin& plugin);
    v3_plugin_view** asInterface() { return reinterpret_cast<v3_plugin_view**>(&view); }

    v3_result queryInterface(const v3_tuid iid, void** object);
    uint32_t addReference() { return references.add(); }
    uint32_t releaseReference();

    v3_result isPlatformTypeSupported(const char* type) const;
    v3_result attached(void* parent, const char* type);
    v3_result removed();
    v3_result size(v3_view_rect& rect) const;
    v3_result onSize(const v3_view_rect& rect);
    v3_result setFrame(v3_plugin_frame** frame);
    v3_result checkSizeConstraint(v3_view_rect& rect) const;
    v3_result setScale(float factor);
    v3_result onWheel(float distance) { return editor->onWheel(distance) ? V3_OK : V3_FALSE; }
    v3_result onKey(bool down, int16_t character, int16_t code, int16_t modifiers);
    // The timer: what the instrument posted reaches the editor, the editor
    // handles its window's events and draws, and the host hears of changes.
    void idle();

private:
    PlugView(Plugin& plugin, EditorWindow* editor);
    ~PlugView() override;

    // EditorHost
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    void endEdit(int32_t index) override;
    bool requestSize(int32_t width, int32_t height) override;
    // EditorNotices
    void parameterChanged(int32_t index, float value) override;

    void startTimer();
    void stopTimer();

    ReferenceCount references;
    Plugin& plugin;
    EditorWindow* editor;
    Slot view, scale, timer;
    v3_plugin_frame** frame = nullptr;
    v3_run_loop** runLoop = nullptr;
    uintptr_t windowsTimer = 0;
    bool open = false;
};

} // namespace vst3
