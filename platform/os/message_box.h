#pragma once
// Modal message boxes. The default sink writes "caption: text" to standard
// error; tests install a recording sink.
#include <functional>
#include <string>

namespace os {

enum class MessageIcon { none, information, warning, error };

void showMessageBox(const char* caption, const char* text, MessageIcon icon = MessageIcon::none);

using MessageSink = std::function<void(const std::string& caption, const std::string& text, MessageIcon icon)>;

// Replaces the sink; an empty function restores the default. Returns the previous one.
MessageSink setMessageSink(MessageSink sink);

} // namespace os
