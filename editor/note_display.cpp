#include "editor/note_display.h"

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cfont.h"

#include <cstdio>

namespace {
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int kLowestOctave = -2;  // MIDI note 0 is C -2
} // namespace

void noteDisplayText(int8_t note, int32_t state, char text[kNoteTextSize]) {
    if (state == 0) {
        std::snprintf(text, kNoteTextSize, "OFF");
    } else if (state != 1) {
        std::snprintf(text, kNoteTextSize, "Chord");
    } else {
        // The feed only writes keys 0..127; a negative value must still not index outside the names.
        int pitchClass = note % 12;
        if (pitchClass < 0) pitchClass += 12;
        std::snprintf(text, kNoteTextSize, "%s %d", kNoteNames[pitchClass], note / 12 + kLowestOctave);
    }
}

CNoteDisplay::CNoteDisplay(const CRect& size, CControlListener* listener, long tag, const CColor& fontColor,
                           const CColor& backColor, const int8_t* note, const int32_t* state)
    : CControl(size, listener, tag), note(note), state(state), fontColor(fontColor), backColor(backColor) {}

void CNoteDisplay::draw(CDrawContext* context) {
    // The frame repaints its background under every view it draws, so the box
    // is filled each time, not only when this view asked for the redraw.
    setDirty(false);
    context->setFillColor(backColor);
    context->fillRect(size);
    context->setFont(kNormalFontVerySmall);
    context->setFontColor(fontColor);
    char text[kNoteTextSize];
    noteDisplayText(*note, *state, text);
    context->drawString(text, size, false, kCenterText);
}
