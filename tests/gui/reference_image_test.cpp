// Controls drawn offscreen against reference images in tests/gui/reference.
// Run with AURIVELLE_UPDATE_REFERENCES=1 to write them anew (then look at them).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gui_test_support.h"

namespace {

constexpr CColor kPanel{52, 56, 66, 255};
constexpr CColor kKey{0, 255, 0, 255};  // the skins' transparent colour

// A panel with a groove, as a skin background would have.
CBitmap* makePanel(CCoord width, CCoord height) {
    // The groove is four pixels high around the middle: a height of 30 puts it on rows 13 to 16.
    // As with the other makers here, the caller owns the returned bitmap and has to forget() it.
    CDrawContext context(width, height);
    context.setFillColor(kPanel);
    context.fillRect(CRect(0, 0, width, height));
    context.setFillColor(MakeCColor(30, 32, 38));
    context.fillRect(CRect(4, height / 2 - 2, width - 4, height / 2 + 2));
    return context.copyToBitmap();
}

// A slider handle with key-coloured corners.
CBitmap* makeHandle() {
    CDrawContext context(12, 20);
    context.setFillColor(kKey);
    context.fillRect(CRect(0, 0, 12, 20));
    context.setFillColor(MakeCColor(220, 220, 228));
    // Leaves a border one pixel wide in the key colour, which setTransparentColor below turns
    // see-through.
    context.fillRect(CRect(1, 1, 11, 19));
    context.setFrameColor(MakeCColor(90, 90, 100));
    context.drawLine(CPoint(2, 10), CPoint(9, 10));
    CBitmap* handle = context.copyToBitmap();
    handle->setTransparentColor(kKey);
    return handle;
}

// A knob face: a filled circle with a rim.
CBitmap* makeKnobFace(CCoord size) {
    CDrawContext context(size, size);
    // The panel colour goes down first so that the area around the circle matches the frame
    // background and the smoothed rim blends into it.
    context.setFillColor(kPanel);
    context.fillRect(CRect(0, 0, size, size));
    context.setDrawMode(kAntialias);
    context.setFillColor(MakeCColor(90, 96, 110));
    context.setFrameColor(MakeCColor(160, 166, 180));
    context.drawEllipse(CRect(2, 2, size - 2, size - 2), kDrawFilledAndStroked);
    return context.copyToBitmap();
}

// A film strip of `frames` knob images, the pointer turning through 270 degrees.
CBitmap* makeKnobStrip(CCoord size, int frames) {
    CDrawContext context(size, size * frames);
    context.setFillColor(kPanel);
    context.fillRect(CRect(0, 0, size, size * frames));
    context.setDrawMode(kAntialias);
    for (int i = 0; i < frames; i++) {
        // Image i starts i * size pixels down the strip, so image 0 is at the top.
        const CCoord top = i * size;
        context.setFillColor(MakeCColor(70, 110, 170));
        context.setFrameColor(MakeCColor(200, 210, 230));
        context.drawEllipse(CRect(3, top + 3, size - 3, top + size - 3), kDrawFilledAndStroked);
        // Runs from 225 degrees (lower left) through 90 (straight up) to -45 (lower right). With
        // 31 frames each step is 9 degrees and image 15 points straight up. At least two frames
        // are needed, as the divisor is frames - 1.
        const double angle = (225.0 - 270.0 * i / (frames - 1)) * 3.14159265358979 / 180.0;
        const double r = size / 2.0 - 6;
        const CPoint centre(size / 2, top + size / 2);
        context.setLineWidth(3);
        context.setFrameColor(kWhiteCColor);
        // The sine is subtracted because y grows downwards while the angle grows anticlockwise.
        context.drawLine(centre, CPoint(centre.h + CCoord(std::lround(std::cos(angle) * r)),
                                        centre.v - CCoord(std::lround(std::sin(angle) * r))));
        // Back to a thin line, or the rim of the next image would be drawn three pixels wide.
        context.setLineWidth(1);
    }
    return context.copyToBitmap();
}

// Images stacked vertically, each a filled box with a label.
CBitmap* makeLabelledStrip(CCoord width, CCoord height, const std::vector<std::pair<CColor, const char*>>& images) {
    CDrawContext context(width, height * CCoord(images.size()));
    context.setFont(kNormalFontSmaller);
    // The order of the list is the order down the strip, so it must follow the states of the
    // control that uses it.
    for (size_t i = 0; i < images.size(); i++) {
        const CRect r(0, CCoord(i) * height, width, CCoord(i + 1) * height);
        context.setFillColor(images[i].first);
        context.setFrameColor(kBlackCColor);
        context.drawRect(r, kDrawFilledAndStroked);
        context.setFontColor(kWhiteCColor);
        context.drawString(images[i].second, r, false, kCenterText);
    }
    return context.copyToBitmap();
}

// One picture to compare: name picks the reference image, width and height size the frame, and
// build fills it with controls.
struct Scene {
    const char* name;
    CCoord width, height;
    std::function<void(CFrame&)> build;
};

// Builders forget() their bitmaps once the controls and the frame have taken them, which gives up
// only the builder's own reference. The views themselves are left to the frame.
const Scene scenes[] = {
    {"slider", 120, 30, [](CFrame& frame) {
         CBitmap* panel = makePanel(120, 30);
         CBitmap* handle = makeHandle();
         frame.setBackground(panel);
         // The slider sits five pixels down, and the offset (0, 5) makes it take its background
         // from the same place in the panel, so the groove runs on without a break. The travel of
         // 108 is the width of 120 less the 12 of the handle; 0.3 of it is about 32 pixels.
         auto* slider = new CSlider(CRect(0, 5, 120, 25), nullptr, 0, 0, 108, handle, panel, CPoint(0, 5));
         slider->setValue(0.3f);
         frame.addView(slider);
         panel->forget();
         handle->forget();
     }},
    {"knob_plain", 60, 60, [](CFrame& frame) {
         CBitmap* face = makeKnobFace(50);
         // No handle bitmap here, so this covers the pointer a knob shows without one; the next
         // scene passes a dot instead.
         auto* knob = new CKnob(CRect(5, 5, 55, 55), nullptr, 0, face, nullptr);
         knob->setValue(0.75f);
         frame.setBackgroundColor(kPanel);
         frame.addView(knob);
         face->forget();
     }},
    {"knob_handle", 60, 60, [](CFrame& frame) {
         CBitmap* face = makeKnobFace(50);
         CBitmap* dot = makeSolid(6, 6, MakeCColor(255, 160, 40));
         auto* knob = new CKnob(CRect(5, 5, 55, 55), nullptr, 0, face, dot);
         knob->setValue(0.2f);
         frame.setBackgroundColor(kPanel);
         frame.addView(knob);
         face->forget();
         dot->forget();
     }},
    {"knob_strip", 110, 50, [](CFrame& frame) {
         CBitmap* strip = makeKnobStrip(50, 31);
         // Both knobs share one strip. Of the 30 steps between its images, 0.1 and 0.9 come to 3
         // and 27, far to either side of the upright image 15.
         auto* low = new CAnimKnob(CRect(0, 0, 50, 50), nullptr, 0, 31, 50, strip);
         auto* high = new CAnimKnob(CRect(60, 0, 110, 50), nullptr, 0, 31, 50, strip);
         low->setValue(0.1f);
         high->setValue(0.9f);
         frame.setBackgroundColor(kPanel);
         frame.addView(low);
         frame.addView(high);
         strip->forget();
     }},
    {"onoff", 90, 20, [](CFrame& frame) {
         CBitmap* strip = makeLabelledStrip(40, 20, {{MakeCColor(90, 40, 40), "off"}, {MakeCColor(40, 160, 60), "on"}});
         auto* off = new COnOffButton(CRect(0, 0, 40, 20), nullptr, 0, strip);
         auto* on = new COnOffButton(CRect(50, 0, 90, 20), nullptr, 0, strip);
         // Only this button is given a value; the other shows the state a new button starts in.
         on->setValue(1.0f);
         frame.addView(off);
         frame.addView(on);
         strip->forget();
     }},
    {"switch", 60, 20, [](CFrame& frame) {
         CBitmap* strip = makeLabelledStrip(60, 20, {{MakeCColor(120, 60, 60), "Sine"},
                                                     {MakeCColor(60, 120, 60), "Table"},
                                                     {MakeCColor(60, 60, 120), "Square"}});
         auto* sw = new CVerticalSwitch(CRect(0, 0, 60, 20), nullptr, 0, 3, 20, 3, strip);
         // Halfway along three positions is the middle one, "Table".
         sw->setValue(0.5f);
         frame.addView(sw);
         strip->forget();
     }},
    {"kick", 90, 20, [](CFrame& frame) {
         // Both images carry the same label, so only the colour tells a pressed button from a
         // released one.
         CBitmap* strip = makeLabelledStrip(40, 20, {{MakeCColor(80, 80, 90), "next"}, {MakeCColor(200, 140, 40), "next"}});
         auto* released = new CKickButton(CRect(0, 0, 40, 20), nullptr, 0, 20, strip);
         auto* pressed = new CKickButton(CRect(50, 0, 90, 20), nullptr, 0, 20, strip);
         frame.addView(released);
         frame.addView(pressed);
         // Has to follow addView, or the press would find no button. There is no release, so the
         // button is still down when the frame is compared.
         press(frame, CPoint(60, 10));  // held down
         strip->forget();
     }},
    {"optionmenu", 120, 24, [](CFrame& frame) {
         auto* menu = new COptionMenu(CRect(4, 4, 116, 20), nullptr, 0);
         for (const char* entry : {"Sine", "Wavetable", "Square"}) menu->addEntry(entry);
         // Picks "Wavetable", the text the closed menu shows.
         menu->setValue(1.0f);
         menu->setFont(kNormalFontSmaller);
         menu->setFontColor(kWhiteCColor);
         menu->setBackColor(MakeCColor(40, 44, 54));
         menu->setFrameColor(MakeCColor(120, 130, 150));
         menu->setHoriAlign(kLeftText);
         frame.setBackgroundColor(kPanel);
         frame.addView(menu);
     }},
    {"paramdisplay", 120, 20, [](CFrame& frame) {
         auto* display = new CParamDisplay(CRect(0, 0, 120, 20), nullptr, kShadowText);
         // A fixed text, so the picture does not depend on how a number is formatted.
         display->setStringConvert([](float, char* text) { std::snprintf(text, 256, "Attack 12 ms"); });
         display->setFont(kNormalFontSmall);
         display->setFontColor(MakeCColor(255, 128, 0));
         display->setShadowColor(kBlackCColor);
         display->setBackColor(MakeCColor(20, 20, 30));
         display->setFrameColor(MakeCColor(100, 100, 120));
         frame.addView(display);
     }},
};

} // namespace

TEST(ReferenceImages, ControlsDrawAsInTheirReferences) {
    for (const Scene& scene : scenes) {
        CFrame frame(CRect(0, 0, scene.width, scene.height), nullptr, nullptr);
        scene.build(frame);
        // EXPECT rather than ASSERT, so one differing picture does not keep the later scenes from
        // being compared.
        EXPECT_TRUE(matchesReference(frame, scene.name));
    }
}

TEST(ReferenceImages, OpenOptionMenuShowsItsListBelowIt) {
    // The frame is 90 high although the menu ends at 20, which leaves room for the list.
    CFrame frame(CRect(0, 0, 120, 90), nullptr, nullptr);
    frame.setBackgroundColor(kPanel);
    auto* menu = new COptionMenu(CRect(4, 4, 116, 20), nullptr, 0, nullptr, nullptr, kCheckStyle);
    // The separator takes an index too, so value 2 is "Dark" and entry 3 is "Vellum".
    for (const char* entry : {"Default Skin", "-", "Dark", "Vellum"}) menu->addEntry(entry);
    menu->setValue(2.0f);
    menu->setFont(kNormalFontSmall);
    frame.addView(menu);
    bool compared = false;
    // The list exists only while the click is running, so the picture has to be compared inside
    // the driver.
    frame.setModalDriver([&compared](CFrame& f) {
        CPoint over(30, 55);  // over "Dark"... or the next one, whatever lies there
        CRect row;
        // Moves the pointer to an entry other than the current one, so that the picture shows the
        // current entry and the one under the pointer separately.
        if (f.getPopupEntryRect(3, row)) over = CPoint(row.left + 10, row.top + 3);
        f.onMouseMoved(over, 0);
        EXPECT_TRUE(matchesReference(f, "optionmenu_open"));
        compared = true;
        return false;
    });
    click(frame, CPoint(20, 10));
    // Without this the test would pass if the list never opened and nothing was compared.
    EXPECT_TRUE(compared);
}
