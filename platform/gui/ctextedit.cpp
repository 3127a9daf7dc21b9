/*
 * Keeps a stored text and, while editing, a separate working copy with a caret. A click moves the
 * frame's focus here, takeFocus fills the working copy, and onKeyDown changes it until commit
 * stores it or cancel leaves the stored text as it was. The editing flag decides whether keys are
 * taken and whether losing the focus commits, so both endings clear it before the focus moves.
 */
#include "platform/gui/ctextedit.h"

#include <cstring>

#include "platform/gui/cframe.h"

namespace {
constexpr size_t kMaxText = 255;
constexpr CCoord kEditInset = 2;  // text and caret stay off the field's edge
} // namespace

CTextEdit::CTextEdit(const CRect& rect, CControlListener* l, long t, const char* txt, CBitmap* background,
                     const long s)
    : CParamDisplay(rect, background, s) {
    setListener(l);
    setTag(t);
    bWantsFocus = true;
    // setText compares against the old text, so that has to be a valid string first.
    text[0] = 0;
    setText(txt);
}

// The edit state keeps its defaults, so a copy made during editing starts out not editing.
CTextEdit::CTextEdit(const CTextEdit& other) : CParamDisplay(other), editConvert(other.editConvert) {
    std::memcpy(text, other.text, sizeof text);
}

void CTextEdit::setText(const char* txt) {
    if (!txt) txt = "";
    // An unchanged text returns here and causes no redraw.
    if (std::strncmp(text, txt, kMaxText) == 0 && std::strlen(txt) <= kMaxText) return;
    std::strncpy(text, txt, kMaxText);
    text[kMaxText] = 0;
    setDirty();
}

void CTextEdit::getText(char* txt) const {
    if (txt) std::memcpy(txt, text, sizeof text);
}

void CTextEdit::draw(CDrawContext* context) {
    char string[256];
    string[0] = 0;
    if (editConvert) {
        char input[256];
        // The converter takes a writable input, so it gets a copy and cannot alter the stored
        // text.
        std::memcpy(input, text, sizeof input);
        editConvert(input, string);
        string[255] = 0;
    } else if (stringConvert || stringConvert2) {
        valueToString(getValue(), string);
    } else {
        std::memcpy(string, text, sizeof string);
    }
    drawText(context, string);
}

void CTextEdit::drawEditField(CDrawContext* context) {
    context->setFillColor(backColor);
    context->fillRect(size);
    context->setFrameColor(frameColor);
    context->drawRect(size);
    context->setFont(fontID);
    context->setFontColor(fontColor);
    CRect inner(size);
    inner.inset(kEditInset, 0);
    context->drawString(editText.c_str(), inner, false, kLeftText);

    const std::string before = editText.substr(0, caret);
    // The text is drawn from inner.left, so the width of the part before the caret gives the
    // caret's x.
    const CCoord x = inner.left + context->getStringWidth(before.c_str());
    const CCoord half = context->getFontSize() / 2 + 1;
    const CCoord middle = size.top + size.height() / 2;
    context->setFrameColor(fontColor);
    context->setLineWidth(1);
    context->drawLine(CPoint(x, middle - half), CPoint(x, middle + half));
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    // takeFocus starts over from the stored text, so a field that already has the focus is left
    // alone.
    if (pParentFrame && pParentFrame->getFocusView() != this) beginEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    editing = true;
    editText = text;
    caret = editText.size();
    invalid();
}

void CTextEdit::looseFocus() {
    if (editing) commit();
}

void CTextEdit::beginEdit() {
    // A text is not a parameter gesture: only the focus moves here.
    if (pParentFrame) pParentFrame->setFocusView(this);
}

void CTextEdit::commit() {
    // Cleared before the listener runs and the focus moves, so that looseFocus does not commit a
    // second time.
    editing = false;
    invalid();
    setText(editText.c_str());
    if (listener) listener->valueChanged(this);
}

void CTextEdit::cancel() {
    editing = false;
    invalid();
}

long CTextEdit::onKeyDown(VstKeyCode& key) {
    if (!editing) return -1;
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        commit();
        // The listener may have moved the focus during commit, so it is given up only if it is
        // still here.
        if (pParentFrame && pParentFrame->getFocusView() == this) pParentFrame->setFocusView(nullptr);
        return 1;
    case VKEY_ESCAPE:
        cancel();
        if (pParentFrame && pParentFrame->getFocusView() == this) pParentFrame->setFocusView(nullptr);
        return 1;
    case VKEY_BACK:
        if (caret > 0) editText.erase(--caret, 1);
        break;
    case VKEY_DELETE:
        if (caret < editText.size()) editText.erase(caret, 1);
        break;
    case VKEY_LEFT:
        if (caret > 0) caret--;
        break;
    case VKEY_RIGHT:
        if (caret < editText.size()) caret++;
        break;
    case VKEY_HOME: caret = 0; break;
    case VKEY_END: caret = editText.size(); break;
    // A special key without a printable character counts as used while editing; a plain character
    // out of range is reported as unused.
    default: {
        const int32_t c = key.virt == VKEY_SPACE ? ' ' : key.character;
        // Printable single-byte characters only.
        if (c < 32 || c == 127 || c > 255) return key.virt ? 1 : -1;
        // At the limit the key still counts as used but adds nothing, so commit never has to cut
        // the text.
        if (editText.size() < kMaxText) editText.insert(caret++, 1, char(c));
        break;
    }
    }
    invalid();
    return 1;
}

bool CTextEdit::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CTextEdit") == 0) || CParamDisplay::isTypeOf(name);
}
