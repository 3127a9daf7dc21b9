#pragma once
// The editor base the kit's editors stand on: the plug-in's editor
// interface on one side, the frame's editor on the other. It owns the frame
// while the editor is open.
#include "platform/gui/cframe.h"
#include "platform/vst/aeff_editor.h"
#include "platform/vst/audio_effect.h"

#include <cstdint>
#include <vector>

class AEffGUIEditor : public vst::AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(vst::AudioEffect* effect);
    ~AEffGUIEditor() override;
    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    // The editor's size, known before the first opening.
    bool getRect(vst::ERect** rect) override;
    // Keeps the host's window; the derived editor builds the frame in it.
    bool open(void* parentWindow) override;
    // Deletes the frame with every view.
    void close() override;
    // Pumps the frame's window events and draws what is dirty.
    void idle() override;

    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool onWheel(float distance) override;
    // Knob mode of every editor of the process; true when the mode is known.
    bool setKnobMode(int32_t mode) override;

    // VSTGUIEditorInterface
    void doIdleStuff() override;
    int getKnobMode() const override;
    // Edit gestures on parameters reach the host (its undo and automation).
    void beginEdit(long index) override;
    void endEdit(long index) override;

    // Every parameter change; the base does nothing.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}

    CFrame* getFrame() const { return frame; }
    vst::AudioEffect* getEffect() const { return effect; }
    bool isOpen() const { return frame != nullptr; }

    // A view taken out of the frame without being released stays alive (the
    // editor's pointers to it stay valid) until the editor closes.
    void retireView(CView* view);

protected:
    // The frame's idle, unless the editor is already inside its own.
    void idleFrame();
    bool insideIdle() const { return inIdleStuff; }
    void setEditorSize(int width, int height);
    // Milliseconds of a steady clock.
    static uint32_t ticks();

    CFrame* frame = nullptr;
    vst::ERect rect{0, 0, 0, 0};
    uint32_t lastTicks = 0;
    bool inIdleStuff = false;
    std::vector<CView*> retiredViews;

    static int32_t knobMode;
};
