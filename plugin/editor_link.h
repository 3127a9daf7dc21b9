#pragma once
// What the plug-in object tells its editor, and how the editor is made. The
// editor lives in a library above this one, so the module hands the plug-in
// a factory instead of a link-time dependency.
#include <cstdint>

namespace vst {
class AEffEditor;
}
class VstSynth;

class EditorLink {
public:
    virtual ~EditorLink() = default;
    // Every parameter change, on the caller's thread: only sets control values.
    virtual void parameterChanged(int32_t index, float value) = 0;
    // Every control change the MIDI dispatcher sees, on the audio thread.
    virtual void completeLearn(const uint8_t message[3]) = 0;
};

struct EditorParts {
    vst::AEffEditor* editor = nullptr;  // owned by the plug-in once attached
    EditorLink* link = nullptr;         // the same object's notification side
};

using EditorFactory = EditorParts (*)(VstSynth* synth);

// Set once by the module before any plug-in is created; none in tests that
// build plug-ins without an editor.
void setEditorFactory(EditorFactory factory);
EditorFactory editorFactory();
