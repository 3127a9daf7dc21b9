#include "platform/os/path_style.h"

#include <cctype>

namespace os {

char pathSeparator() { return '\\'; }

bool isAbsolutePath(const std::string& path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && separator(path[2]))
        return true;
    // A share ("\\server\share"); wine also takes "/..." for its Unix drive.
    return !path.empty() && separator(path[0]);
}

} // namespace os
