// Modal message boxes through MessageBoxA. Unattended runs (tests under a
// virtual display, where a box would wait for a click forever) send them to
// standard error by setting AURIVELLE_MESSAGE_BOX=stderr.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/native_message_box.h"

namespace os {
namespace {

bool boxesToStandardError() {
    const char* value = std::getenv("AURIVELLE_MESSAGE_BOX");
    return value && std::strcmp(value, "stderr") == 0;
}

UINT iconFlag(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::information: return MB_ICONINFORMATION;
    case MessageIcon::warning: return MB_ICONWARNING;
    case MessageIcon::error: return MB_ICONERROR;
    default: return 0;
    }
}

} // namespace

void showNativeMessageBox(const char* caption, const char* text, MessageIcon icon) {
    if (boxesToStandardError()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return;
    }
    MessageBoxA(nullptr, text, caption, MB_OK | iconFlag(icon));
}

} // namespace os
