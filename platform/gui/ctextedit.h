#pragma once
// A text field. Becoming the frame's focus view starts editing: typed keys
// change an edit copy of the text, shown over the view with a caret; Return
// (or a click elsewhere, or losing the focus) takes it as the new text and
// tells the listener, Escape drops it.
#include <string>

#include "platform/gui/cparamdisplay.h"

class CTextEdit : public CParamDisplay {
public:
    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* txt = nullptr,
              CBitmap* background = nullptr, const long style = 0);
    CTextEdit(const CTextEdit& other);

    // At most 255 characters are kept.
    virtual void setText(const char* txt);
    // Copies the text (with its terminating zero) into txt, which holds 256 bytes.
    virtual void getText(char* txt) const;

    using TextEditConvert = void (*)(char* input, char* string);
    void setTextEditConvert(TextEditConvert convert) { editConvert = convert; }

    bool isEditing() const { return editing; }
    const std::string& getEditText() const { return editText; }
    // The edit field drawn over the view while editing.
    virtual void drawEditField(CDrawContext* context);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    long onKeyDown(VstKeyCode& keyCode) override;
    // Makes this the frame's focus view, which starts editing.
    void beginEdit() override;
    void takeFocus() override;
    void looseFocus() override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CTextEdit"; }
    CView* newCopy() const override { return new CTextEdit(*this); }

protected:
    char text[256];

private:
    void commit();
    void cancel();

    TextEditConvert editConvert = nullptr;
    std::string editText;
    size_t caret = 0;
    bool editing = false;
};
