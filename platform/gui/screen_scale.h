#pragma once
// The scale the screen asks of an editor that no host gave one: pixels a
// unit of a layout designed for a 96 dpi screen.

// On X11 the Xft.dpi resource / 96 (what desktops set for HiDPI screens),
// else GDK_SCALE, else 1; on Windows the parent window's DPI / 96 (the
// system's without a window). Always within the kit's scales (1 to 3).
double screenScale(void* parentWindow);

// Text of a scale, as a resource or the environment gives it; 0 when it is
// no number.
double scaleFromDpiText(const char* text);
double scaleFromFactorText(const char* text);
// A scale the kit can draw at: 1 for none, others brought into 1 to 3.
double usableScale(double scale);
