// Message boxes on Linux: "caption: text" on standard error.
#include <cstdio>

#include "platform/os/native_message_box.h"

namespace os {

void showNativeMessageBox(const char* caption, const char* text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace os
