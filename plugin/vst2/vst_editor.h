#pragma once
// The editor as a VST host opens it: the host's editor calls become the
// editor window's, and the editor's edits and size requests become host calls.
#include "instrument/editor_channel.h"
#include "platform/vst/aeff_editor.h"

class VstSynth;

class VstEditor final : public vst::AEffEditor, private EditorHost {
public:
    // Owns the window.
    VstEditor(VstSynth& synth, EditorWindow* window);
    ~VstEditor() override;
    VstEditor(const VstEditor&) = delete;
    VstEditor& operator=(const VstEditor&) = delete;

    bool getRect(vst::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    // What the instrument posted reaches the editor here, then the editor idles.
    void idle() override;
    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onWheel(float distance) override;
    bool setKnobMode(int32_t mode) override;

    EditorWindow* window() const { return view; }

private:
    // EditorHost
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    bool requestSize(int32_t width, int32_t height) override;
    const char* formatName() const override { return "VST"; }

    VstSynth& synth;
    EditorWindow* view;
    vst::ERect rect{0, 0, 0, 0};
};
