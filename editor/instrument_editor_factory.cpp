#include "editor/instrument_editor_factory.h"

#include "editor/my_editor.h"

#include <new>

namespace {

constexpr int32_t kKnobModeLinear = 2;

} // namespace

EditorWindow* createInstrumentEditor(Instrument& instrument) {
    // The editor reads its skin as it is made; a failure there leaves no editor.
    try {
        auto* editor = new (std::nothrow) myEditor(&instrument);
        // Knobs follow a straight drag, in every format.
        if (editor) editor->setKnobMode(kKnobModeLinear);
        return editor;
    } catch (...) {
        return nullptr;
    }
}
