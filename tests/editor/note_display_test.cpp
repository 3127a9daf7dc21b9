/*
 * These tests check the note display twice over: first the text function alone against a table,
 * then the view drawn in an offscreen frame whose pixels are read back. The view is given the
 * addresses of a note and a state, so a test changes what is shown by writing to its own variables
 * and marking the view dirty. Whole images are compared with those of a newly built view, which
 * avoids storing reference pictures.
 */
#include "editor/note_display.h"

#include "platform/gui/vstgui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(NoteDisplayText, NamesOneKeyAndCallsSeveralAChord) {
    struct Case {
        int note;
        // 0 gives OFF whatever the note, 1 gives the note's name, and the other values listed, -1
        // included, give Chord. Names follow note / 12 - 2 for the octave: 127 is 10 * 12 + 7,
        // hence G 8.
        int32_t state;
        const char* text;
    } cases[] = {
        {60, 1, "C 3"}, {69, 1, "A 3"}, {0, 1, "C -2"}, {127, 1, "G 8"}, {61, 1, "C# 3"}, {23, 1, "B -1"},
        {60, 2, "Chord"}, {60, 7, "Chord"}, {60, -1, "Chord"}, {60, 0, "OFF"}, {127, 0, "OFF"},
    };
    for (auto c : cases) {
        char text[kNoteTextSize];
        noteDisplayText(int8_t(c.note), c.state, text);
        EXPECT_STREQ(text, c.text) << c.note << " state " << c.state;
    }
}

namespace {

// Pixels of a rectangle where green clearly dominates (text edges are blended).
int countGreenish(CFrame& frame, const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            const CColor c = fromArgb(frame.getPixel(x, y));
            // The margin of 100 keeps the box colour (20, 20, 60) out of the count, so only text
            // pixels can add to it.
            if (c.green > c.red + 100 && c.green > c.blue + 100) n++;
        }
    return n;
}

} // namespace

TEST(NoteDisplayDrawing, FillsItsBoxAndWritesInItsFontColour) {
    CFrame frame(CRect(0, 0, 120, 40), nullptr, nullptr);
    frame.setBackgroundColor(kWhiteCColor);
    int8_t note = 60;
    int32_t state = 1;
    const CRect box(10, 10, 90, 30);
    const CColor back = MakeCColor(20, 20, 60);
    frame.addView(new CNoteDisplay(box, nullptr, 7, kGreenCColor, back, &note, &state));
    frame.update();
    EXPECT_EQ(fromArgb(frame.getPixel(11, 11)), back);
    EXPECT_EQ(fromArgb(frame.getPixel(5, 5)), kWhiteCColor);
    EXPECT_GT(countGreenish(frame, box), 5);
}

namespace {

std::vector<uint32_t> image(CFrame& frame) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < frame.getHeight(); y++)
        for (int x = 0; x < frame.getWidth(); x++) pixels.push_back(frame.getPixel(x, y));
    return pixels;
}

std::vector<uint32_t> freshImage(int8_t note, int32_t state) {
    CFrame frame(CRect(0, 0, 80, 20), nullptr, nullptr);
    frame.addView(new CNoteDisplay(CRect(0, 0, 80, 20), nullptr, 7, kWhiteCColor, kBlackCColor, &note, &state));
    return image(frame);
}

} // namespace

TEST(NoteDisplayDrawing, ShowsTheNewStateOnceMarkedForRedraw) {
    CFrame frame(CRect(0, 0, 80, 20), nullptr, nullptr);
    int8_t note = 60;
    int32_t state = 0;
    auto* display = new CNoteDisplay(CRect(0, 0, 80, 20), nullptr, 7, kWhiteCColor, kBlackCColor, &note, &state);
    frame.addView(display);
    const auto off = image(frame);
    EXPECT_EQ(off, freshImage(60, 0));
    state = 1;
    // Writing to the variable does not tell the view anything; this call requests the redraw.
    display->setDirty();
    const auto single = image(frame);
    EXPECT_EQ(single, freshImage(60, 1));
    EXPECT_NE(single, off);
}
