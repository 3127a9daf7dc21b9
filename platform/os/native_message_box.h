#pragma once
// Inside platform/os only: the platform's own way of showing a box, used
// when no sink is installed. Caption and text are never null.
#include "platform/os/message_box.h"

namespace os {

void showNativeMessageBox(const char* caption, const char* text, MessageIcon icon);

} // namespace os
