#pragma once
// Small fixtures shared by the kit's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/vstgui.h"

// Remembers every change a control reports.
struct RecordingListener : CControlListener {
    struct Change {
        long tag;
        float value;
    };
    std::vector<Change> changes;

    void valueChanged(CControl* control) override { changes.push_back({control->getTag(), control->getValue()}); }
    float lastValue() const { return changes.empty() ? -1.0f : changes.back().value; }
};

// A bitmap of `count` images stacked vertically, image i filled with
// colors[i % colors.size()] and outlined in black.
CBitmap* makeStrip(CCoord width, CCoord imageHeight, int count, const std::vector<CColor>& colors);
// A bitmap filled with one colour.
CBitmap* makeSolid(CCoord width, CCoord height, const CColor& color);

// Compares the frame's image with tests/gui/reference/<name>.png; with
// AURIVELLE_UPDATE_REFERENCES set it writes the reference instead.
// Antialiasing differences are tolerated.
::testing::AssertionResult matchesReference(CFrame& frame, const std::string& name);

// Mouse gestures sent to a frame as the window code would.
void press(CFrame& frame, CPoint where, long buttons = kLButton);
void drag(CFrame& frame, CPoint from, CPoint to, long buttons = kLButton);
void release(CFrame& frame, CPoint where, long buttons = kLButton);
void click(CFrame& frame, CPoint where, long buttons = kLButton);
