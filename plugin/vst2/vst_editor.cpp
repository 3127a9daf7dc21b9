#include "plugin/vst2/vst_editor.h"

#include "plugin/vst2/vst_synth.h"

namespace {

bool isParameter(int32_t index) { return index >= 0 && index < kParameterTableSize; }

} // namespace

VstEditor::VstEditor(VstSynth& synth, EditorWindow* window) : vst::AEffEditor(&synth), synth(synth), view(window) {
    view->setHost(this);
}

VstEditor::~VstEditor() {
    view->close();
    delete view;
}

bool VstEditor::getRect(vst::ERect** out) {
    int32_t width = 0, height = 0;
    if (!view->getSize(width, height)) {
        *out = nullptr;
        return false;
    }
    rect = {0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    *out = &rect;
    return true;
}

bool VstEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return view->open(parentWindow);
}

void VstEditor::close() {
    view->close();
    systemWindow = nullptr;
}

void VstEditor::idle() {
    synth.core().takeEditorNotices(view->notices());
    view->idle();
}

bool VstEditor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return view->onKeyDown(character, virtualKey, modifiers);
}

bool VstEditor::onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    return view->onKeyUp(character, virtualKey, modifiers);
}

bool VstEditor::onWheel(float distance) { return view->onWheel(distance); }
bool VstEditor::setKnobMode(int32_t mode) { return view->setKnobMode(mode); }

void VstEditor::beginEdit(int32_t index) {
    if (isParameter(index)) synth.hostCall(vst::audioMasterBeginEdit, index);
}

void VstEditor::endEdit(int32_t index) {
    if (isParameter(index)) synth.hostCall(vst::audioMasterEndEdit, index);
}

void VstEditor::performEdit(int32_t index, float value) {
    synth.hostCall(vst::audioMasterAutomate, index, 0, nullptr, value);
}

bool VstEditor::requestSize(int32_t width, int32_t height) {
    return synth.hostCall(vst::audioMasterSizeWindow, width, height) != 0;
}
