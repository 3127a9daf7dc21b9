#pragma once
// The control bitmaps: knob film strips, button strips (off image above the
// on image), the two rotary selectors and the menu buttons.
#include "tools/skinart/art_canvas.h"
#include "tools/skinart/art_theme.h"

#include <memory>
#include <string>
#include <vector>

// `frames` square frames of `size` stacked from value 0 (top) to 1 (bottom).
// A bipolar knob lights its arc from 12 o'clock.
std::unique_ptr<Canvas> drawKnobStrip(const Theme& theme, int size, int frames, bool bipolar);

// A push button with an LED bar, for the panels.
std::unique_ptr<Canvas> drawLedButton(const Theme& theme, int width, int height);
// A small "ON" button for the panel headers; opaque, it sits on any tint.
std::unique_ptr<Canvas> drawHeaderButton(const Theme& theme, int width, int height);
// A bat-handle toggle: lever down (off), lever up (on).
std::unique_ptr<Canvas> drawToggle(const Theme& theme, int width, int height);

// One square frame per position; frame k points at names[k] and lights it.
// The positions spread over the same 270-degree turn as the knobs, so the
// frame a value shows is the position the instrument plays.
std::unique_ptr<Canvas> drawSelectorStrip(const Theme& theme, int size, const std::vector<std::string>& names,
                                          const std::string& caption);

// The face of a menu button, closed or while its menu is open.
std::unique_ptr<Canvas> drawMenuButton(const Theme& theme, int width, int height, bool open);

// The angle in radians (cairo's, clockwise from 3 o'clock) a knob points at for value v.
double knobAngle(double v);
