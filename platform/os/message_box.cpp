// The message sink, the same on every platform; without one, a box goes to
// the platform's own showing.
#include "platform/os/message_box.h"

#include <mutex>

#include "platform/os/native_message_box.h"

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
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    if (sink) {
        sink(c, t, icon);
        return;
    }
    showNativeMessageBox(c, t, icon);
}

MessageSink setMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(sinkMutex);
    MessageSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace os
