#include "platform/os/message_box.h"

#include <cstdio>
#include <mutex>

namespace os {
namespace {

std::mutex sinkMutex;
MessageSink& currentSink() {
    static MessageSink sink;
    return sink;
}

} // namespace

void showMessageBox(const char* caption, const char* text, MessageIcon icon) {
    MessageSink sink;
    {
        std::lock_guard<std::mutex> guard(sinkMutex);
        sink = currentSink();
    }
    if (sink) {
        sink(caption ? caption : "", text ? text : "", icon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

MessageSink setMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(sinkMutex);
    MessageSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace os
