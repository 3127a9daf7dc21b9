// Modal message boxes through MessageBoxA. Unattended runs (tests under a
// virtual display, where a box would wait for a click forever) send them to
// standard error by setting AURIVELLE_MESSAGE_BOX=stderr.
#include "platform/os/message_box.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {
namespace {

std::mutex sinkMutex;
MessageSink& currentSink() {
    static MessageSink sink;
    return sink;
}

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

void showMessageBox(const char* caption, const char* text, MessageIcon icon) {
    MessageSink sink;
    {
        std::lock_guard<std::mutex> guard(sinkMutex);
        sink = currentSink();
    }
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    if (sink) {
        sink(c, t, icon);
        return;
    }
    if (boxesToStandardError()) {
        std::fprintf(stderr, "%s: %s\n", c, t);
        return;
    }
    MessageBoxA(nullptr, t, c, MB_OK | iconFlag(icon));
}

MessageSink setMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(sinkMutex);
    MessageSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace os
