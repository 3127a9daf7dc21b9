// The message sink, the same on every platform; without one, a box goes to
// the platform's own showing.
#include "platform/os/message_box.h"

#include <mutex>

#include "platform/os/native_message_box.h"

namespace os {
namespace {

std::mutex sinkMutex;
// At namespace scope, not in a function: the thread-safe start of a
// function's static makes the DLL's thread library keep a record of the
// host's thread, which unloading the DLL leaves behind.
MessageSink installedSink;
MessageSink& currentSink() { return installedSink; }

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
