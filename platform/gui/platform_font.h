#pragma once
// Inside the kit only: the drawing back end's font faces.
struct PlatformFont;

PlatformFont* createPlatformFont(const char* family, int style);
void releasePlatformFont(PlatformFont* font);
