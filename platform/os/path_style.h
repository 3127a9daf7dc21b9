#pragma once
// How the platform writes paths: Linux joins with '/', Windows with '\'
// (as the instrument's own path formats give them) and starts absolute
// paths with a drive or a share.
#include <string>

namespace os {

char pathSeparator();
// Absolute in the platform's sense: "/..." on Linux; "C:\...", "C:/..." or
// "\\server\..." on Windows.
bool isAbsolutePath(const std::string& path);

} // namespace os
