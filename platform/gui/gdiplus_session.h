#pragma once
// Inside the kit only: GDI+ runs once per process while anything of the kit
// uses it (drawing contexts, bitmaps' cached images, decoding); the last
// user to go shuts it down.
#include <windows.h>
// gdiplus.h wants min and max from the Windows headers.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

class GdiplusUser {
public:
    GdiplusUser();
    ~GdiplusUser();
    GdiplusUser(const GdiplusUser&) = delete;
    GdiplusUser& operator=(const GdiplusUser&) = delete;
    // False when GDI+ could not be started.
    bool ready() const { return started; }

private:
    bool started = false;
};

// Users alive now (tests check that the last one shut GDI+ down).
int gdiplusUsers();
