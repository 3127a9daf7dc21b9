#pragma once
// The data-folder prompt shown instead of a skin that cannot be read: a
// panel explaining what is missing and a text field for the folder's path,
// which is kept in the settings store when the edit is taken.
#include "platform/gui/ctextedit.h"

inline constexpr const char* kPathPromptText = "Enter here the full path to your Pellorant Data folder";
inline constexpr const char* kFolderUseText =
    "Aurivelle keeps its MIDI controller map in the folder you enter, and loads skins from the skin folders in it.";

struct PromptLine {
    CRect rect;  // in view coordinates
    CFontRef font;
    CCoord fontSize;
    const char* text;
};

class CPathFill : public CTextEdit {
public:
    explicit CPathFill(CControlListener* listener);

    // The path last entered; one blank until then.
    void getText(char* txt) const override;
    // Takes an entered text; a text that differs from the prompt is stored.
    void setText(const char* txt) override;
    bool isEdited() const { return edited; }

    void draw(CDrawContext* context) override;
    void drawEditField(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CPathFill"; }
    CView* newCopy() const override { return new CPathFill(*this); }

    // The field's rectangle in frame coordinates.
    CRect fieldRect() const;

private:
    void drawLine(CDrawContext* context, const PromptLine& line) const;

    char enteredPath[256];
    bool edited = false;
};

// Fills a fallback frame: its background colour and the prompt.
void buildDataFolderPrompt(CFrame& frame, CControlListener* listener);
