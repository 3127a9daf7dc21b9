// The screen's scale on X11: the resource desktops set, else the toolkit's variable.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

#include "platform/gui/screen_scale.h"

namespace {

double resourceScale() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    double scale = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                scale = scaleFromDpiText(std::string(value.addr, value.size ? value.size - 1 : 0).c_str());
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return scale;
}

} // namespace

double screenScale(void*) {
    if (const double scale = resourceScale(); scale > 0) return usableScale(scale);
    return usableScale(scaleFromFactorText(std::getenv("GDK_SCALE")));
}
