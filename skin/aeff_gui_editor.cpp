#include "skin/aeff_gui_editor.h"

#include "instrument/instrument.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/keys.h"
#include "platform/gui/screen_scale.h"

#include <chrono>

// Shared by every editor of the process, as the host sets it once.
int32_t AEffGUIEditor::knobMode = kCircularMode;

AEffGUIEditor::AEffGUIEditor(Instrument* instrument) : instrument(instrument) {
    lastTicks = ticks();
}

AEffGUIEditor::~AEffGUIEditor() { AEffGUIEditor::close(); }

uint32_t AEffGUIEditor::ticks() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool AEffGUIEditor::getSize(int32_t& width, int32_t& height) {
    // Hosts ask the size before opening: the screen's scale is known by then.
    if (!hostScale && !screenRead) {
        scale = screenScale(systemWindow);
        screenRead = true;
    }
    width = CDrawContext::pixelsFor(rect.right - rect.left, scale);
    height = CDrawContext::pixelsFor(rect.bottom - rect.top, scale);
    return true;
}

bool AEffGUIEditor::setScale(double value) {
    if (!CFrame::isAcceptableScale(value)) return false;
    if (frame && !frame->setScale(value)) return false;
    scale = value;
    hostScale = true;
    return true;
}

uintptr_t AEffGUIEditor::nativeWindow() const { return frame ? frame->getWindowId() : 0; }

void AEffGUIEditor::performEdit(int32_t index, float value) {
    if (!instrument) return;
    instrument->setParameter(index, value);
    if (host) host->performEdit(index, value);
}

bool AEffGUIEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    if (parentWindow && !hostScale) {
        // The parent's screen may ask another scale than the one the size
        // was told at (Windows: another monitor's DPI): the host hears of it.
        const double told = scale;
        const bool sizeTold = screenRead;
        scale = screenScale(parentWindow);
        screenRead = true;
        int32_t width = 0, height = 0;
        if (sizeTold && scale != told && host && getSize(width, height) && width > 0 && height > 0)
            host->requestSize(width, height);
    }
    return true;
}

void AEffGUIEditor::close() {
    delete frame;
    frame = nullptr;
    for (CView* view : retiredViews) view->forget();
    retiredViews.clear();
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() { idleFrame(); }

void AEffGUIEditor::idleFrame() {
    if (!frame || inIdleStuff) return;
    inIdleStuff = true;
    frame->idle();
    inIdleStuff = false;
}

void AEffGUIEditor::doIdleStuff() {
    lastTicks = ticks();
    idle();
}

void AEffGUIEditor::setEditorSize(int width, int height) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = height;
    rect.right = width;
}

namespace {

VstKeyCode keyCode(int32_t character, int32_t virtualKey, int32_t modifiers) {
    VstKeyCode code;
    code.character = character;
    code.virt = static_cast<uint8_t>(virtualKey);
    code.modifier = static_cast<uint8_t>(modifiers);
    return code;
}

} // namespace

bool AEffGUIEditor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) {
    if (!frame) return false;
    VstKeyCode code = keyCode(character, virtualKey, modifiers);
    return frame->onKeyDown(code) == 1;
}

bool AEffGUIEditor::onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) {
    if (!frame) return false;
    VstKeyCode code = keyCode(character, virtualKey, modifiers);
    return frame->onKeyUp(code) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (!frame) return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    return frame->onWheel(where, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(int32_t mode) {
    if (mode < kCircularMode || mode > kLinearMode) return false;
    knobMode = mode;
    return true;
}

int AEffGUIEditor::getKnobMode() const { return knobMode; }

void AEffGUIEditor::beginEdit(long index) {
    // Only parameters are the host's business; other tags are the editor's own.
    if (!instrument || !host || index < 0 || index >= kParameterTableSize) return;
    host->beginEdit(static_cast<int32_t>(index));
}

void AEffGUIEditor::endEdit(long index) {
    if (!instrument || !host || index < 0 || index >= kParameterTableSize) return;
    host->endEdit(static_cast<int32_t>(index));
}

void AEffGUIEditor::retireView(CView* view) {
    if (view) retiredViews.push_back(view);
}
