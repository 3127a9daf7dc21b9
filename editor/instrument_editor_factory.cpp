#include "editor/instrument_editor_factory.h"

#include "editor/my_editor.h"

#include <new>

EditorParts createInstrumentEditor(VstSynth* synth) {
    auto* editor = new (std::nothrow) myEditor(synth);
    if (!editor) return {};
    return {editor, editor};
}
