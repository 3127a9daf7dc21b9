#pragma once
// Inside platform/os on POSIX only: the steps of replacing a file whole,
// shared by the atomic write and the tools' output files.
#include <string>
#include <sys/types.h>

namespace os::posix {

// A new, empty file beside `path`, named after the process, the thread and
// an attempt number, created exclusively and never through a link, so no
// two writers share one and nothing planted there is written through.
// The descriptor (write-only, close-on-exec), or -1 with errno set.
int createTemporaryBeside(const std::string& path, mode_t mode, std::string& name);

// Writes every byte, going on after interruptions; false with errno set.
bool writeAll(int fd, const void* data, size_t size);

// Flushes the temporary to the disk, closes it and renames it over `path`;
// on failure the temporary is removed and errno tells why.
bool publishTemporary(int fd, const std::string& temporary, const std::string& path);

} // namespace os::posix
