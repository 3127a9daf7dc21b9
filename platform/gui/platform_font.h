#pragma once
// Inside the kit only: the drawing back end's font faces, shared by family
// and style while the module is loaded (release only lets go of the pointer).
struct PlatformFont;

PlatformFont* createPlatformFont(const char* family, int style);
void releasePlatformFont(PlatformFont* font);

// The back end's new face for a family (never null) and style, made once
// for each pair by createPlatformFont, and destroyed when the module goes.
PlatformFont* makePlatformFont(const char* family, int style);
void destroyPlatformFont(PlatformFont* font);
