#include "platform/os/path_style.h"

namespace os {

char pathSeparator() { return '/'; }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

} // namespace os
