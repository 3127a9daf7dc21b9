// The screen's scale on Windows: the parent window's DPI where the system
// tells it per window (Windows 10 and later), else the system's.
#include <windows.h>

#include "platform/gui/screen_scale.h"

namespace {

constexpr double kDesignDpi = 96.0;

UINT windowDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto* forWindow = user ? reinterpret_cast<DpiForWindow>(
                                 reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                           : nullptr;
    if (window && IsWindow(window) && forWindow) {
        if (const UINT dpi = forWindow(window)) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : UINT(kDesignDpi);
}

} // namespace

double screenScale(void* parentWindow) { return usableScale(windowDpi(static_cast<HWND>(parentWindow)) / kDesignDpi); }
