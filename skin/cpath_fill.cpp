#include "skin/cpath_fill.h"

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"
#include "instrument/data_folder_choice.h"

#include <cstring>

namespace {

const CRect kPromptRect(3, 3, 600, 200);
const CColor kPromptFontColour = MakeCColor(255, 255, 255);
const CColor kPromptBackColour = MakeCColor(128, 128, 255);
const CColor kFallbackFrameColour = MakeCColor(201, 201, 255);
const CColor kPanelColour = MakeCColor(210, 45, 45);
const CColor kFieldColour = MakeCColor(201, 201, 255);
const CColor kFieldOutline = MakeCColor(127, 127, 127);
// The field's own text: white on the light field would be unreadable.
const CColor kFieldTextColour = MakeCColor(20, 20, 70);
constexpr CCoord kFieldTextInset = 4;

const PromptLine kPromptLines[] = {
    {CRect(3, 45, 597, 69), kNormalFontVeryBig, 14, "The plugin is not installed correctly, some files are missing."},
    {CRect(3, 69, 597, 93), kNormalFontVeryBig, 14,
     "Please find the \"Pellorant Data\" folder and copy the full path to the files for this plugin."},
    {CRect(3, 93, 597, 117), kNormalFontVerySmall, 10,
     "E.G. \"H:\\MyFiles\\Pellorant Data\\Plugin Name\". Click on the field above to write to it."},
    {CRect(3, 114, 597, 138), kNormalFontVerySmall, 10, "Press Enter and reload the plugin."},
    {CRect(3, 135, 597, 159), kNormalFontVeryBig, 15,
     "Alternatively you may place the files along with the DLL in the VSTplugins folder."},
};

// Below the panel, on the frame's light background: what the entered folder is used for.
const PromptLine kFolderUseLine = {CRect(3, 160, 597, 184), kNormalFontVerySmall, 10, kFolderUseText};
const CColor kFolderUseColour = MakeCColor(30, 30, 80);

} // namespace

CPathFill::CPathFill(CControlListener* listener)
    : CTextEdit(kPromptRect, listener, -1, kPathPromptText, nullptr, 0) {
    std::strcpy(enteredPath, " ");
    setFontColor(kPromptFontColour);
    setBackColor(kPromptBackColour);
}

void CPathFill::getText(char* txt) const {
    if (txt) std::memcpy(txt, enteredPath, sizeof enteredPath);
}

void CPathFill::setText(const char* txt) {
    CTextEdit::setText(txt);
    if (!edited || !txt) return;
    std::strncpy(enteredPath, txt, sizeof enteredPath - 1);
    enteredPath[sizeof enteredPath - 1] = '\0';
    storeDataFolderChoice(enteredPath);
}

CRect CPathFill::fieldRect() const {
    CRect field(0, 0, 597, 24);
    return field.offset(size.left, size.top);
}

void CPathFill::draw(CDrawContext* context) {
    CRect panel(3, 45, 597, 155);
    context->setFillColor(kPanelColour);
    context->fillRect(panel.offset(size.left, size.top));
    context->setFontColor(kPromptFontColour);
    for (const PromptLine& line : kPromptLines) drawLine(context, line);
    context->setFontColor(kFolderUseColour);
    drawLine(context, kFolderUseLine);

    CRect field = fieldRect();
    context->setFillColor(kFieldColour);
    context->fillRect(field);
    context->setFrameColor(kFieldOutline);
    context->setLineWidth(1);
    CRect outer(1, 1, 596, 23);
    CRect inner(2, 2, 595, 22);
    context->drawRect(outer.offset(size.left, size.top));
    context->drawRect(inner.offset(size.left, size.top));

    CRect textArea(field);
    textArea.inset(kFieldTextInset, 0);
    context->setFont(fontID);
    context->setFontColor(kFieldTextColour);
    context->drawString(text, textArea, false, kLeftText);
    setDirty(false);
}

void CPathFill::drawLine(CDrawContext* context, const PromptLine& line) const {
    CRect r(line.rect);
    context->setFont(line.font, line.fontSize);
    context->drawString(line.text, r.offset(size.left, size.top), false, kLeftText);
}

void CPathFill::drawEditField(CDrawContext* context) {
    // The edit copy sits over the field only, not over the explanation, and
    // is as legible as the field.
    const CRect keepSize = size;
    const CColor keepFont = fontColor, keepBack = backColor;
    size = fieldRect();
    fontColor = kFieldTextColour;
    backColor = kFieldColour;
    CTextEdit::drawEditField(context);
    size = keepSize;
    fontColor = keepFont;
    backColor = keepBack;
}

CMouseEventResult CPathFill::onMouseDown(CPoint&, const long& buttons) {
    if (!mouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    if (!edited) {
        // The first click clears the prompt so the path is typed afresh.
        edited = true;
        CTextEdit::setText("");
        invalid();
    }
    if (pParentFrame && pParentFrame->getFocusView() != this) beginEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CPathFill::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CPathFill") == 0) || CTextEdit::isTypeOf(name);
}

void buildDataFolderPrompt(CFrame& frame, CControlListener* listener) {
    frame.setBackgroundColor(kFallbackFrameColour);
    frame.addView(new CPathFill(listener));
}
