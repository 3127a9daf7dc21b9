#pragma once
// Inside the kit only: the drawing back end's font faces, shared by family
// and style for the whole process (release only lets go of the pointer).
struct PlatformFont;

PlatformFont* createPlatformFont(const char* family, int style);
void releasePlatformFont(PlatformFont* font);
