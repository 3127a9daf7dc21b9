#pragma once
// A small text view showing what the keys are doing: the name and octave of
// one held key, "Chord" for several, "OFF" for none. It reads the note state
// its editor owns.
#include "platform/gui/ccontrol.h"
#include "platform/gui/geometry.h"

#include <cstddef>
#include <cstdint>

// What the note display shows; owned by the editor, which outlives the view.
struct NoteState {
    int8_t note = 0;
    int32_t state = 0;  // 0 nothing, 1 one key, any other value several
};

constexpr size_t kNoteTextSize = 16;

// The text for a note state, e.g. "C 3" for note 60 held alone.
void noteDisplayText(int8_t note, int32_t state, char text[kNoteTextSize]);

class CNoteDisplay : public CControl {
public:
    CNoteDisplay(const CRect& size, CControlListener* listener, long tag, const CColor& fontColor,
                 const CColor& backColor, const int8_t* note, const int32_t* state);

    void draw(CDrawContext* context) override;

    const char* getClassName() const override { return "CNoteDisplay"; }
    CView* newCopy() const override { return new CNoteDisplay(*this); }

private:
    const int8_t* note;
    const int32_t* state;
    CColor fontColor;
    CColor backColor;
};
