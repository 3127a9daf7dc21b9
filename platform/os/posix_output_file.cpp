/*
 * Carries one output from open through write to commit or discard, and reports failed system calls
 * as text. Opening refuses folders and disk devices, uses other devices and FIFOs directly, and
 * otherwise creates a temporary that commit renames over the destination. `fd` is -1 while nothing
 * is open, and a non-empty `temporary` names a file that this object still has to remove, at the
 * latest in its destructor.
 */
#include "platform/os/output_file.h"

#include "platform/os/posix_temporary.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

std::string reason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// What a link names, links followed all the way; empty when it names nothing.
std::string followLinks(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string target = resolved;
    std::free(resolved);
    return target;
}

} // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    destination = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The user's link stays; what it names is written.
        destination = followLinks(path);
        if (destination.empty()) {
            error = "is a link to nothing; nothing written";
            return false;
        }
    }
    const bool exists = stat(destination.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return false;
    }
    if (exists && S_ISBLK(st.st_mode)) {
        error = "is a disk device; nothing written";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or FIFO is written in place and never replaced.
        fd = ::open(destination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = reason("cannot write");
            return false;
        }
        stream = true;
        return true;
    }
    fd = posix::createTemporaryBeside(destination, exists ? 0600 : 0644, temporary);
    // The finished file keeps the mode the user gave the one it replaces.
    if (fd >= 0 && exists && fchmod(fd, st.st_mode & 07777) != 0) {
        // The reason is taken before discard(), whose calls may change errno.
        error = reason("cannot write");
        discard();
        return false;
    }
    if (fd < 0) {
        error = reason("cannot write");
        // createTemporaryBeside leaves the last name it tried, perhaps another writer's file; if
        // kept, discard() would unlink it.
        temporary.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error) {
    if (fd < 0) return false;
    if (posix::writeAll(fd, data, size)) return true;
    error = reason("write failed");
    return false;
}

bool OutputFile::commit(std::string& error) {
    if (fd < 0) return false;
    const int closing = fd;
    // The descriptor is given up below even when closing fails. Clearing `fd` first keeps
    // discard() from closing a number that may by then belong to another file.
    fd = -1;
    if (stream) {
        stream = false;
        if (close(closing) == 0) return true;
        error = reason("write failed");
        return false;
    }
    const bool published = posix::publishTemporary(closing, temporary, destination);
    // Renamed or already removed, the temporary is no longer this object's to unlink.
    temporary.clear();
    if (!published) error = reason("write failed");
    return published;
}

void OutputFile::discard() {
    if (fd >= 0) close(fd);
    fd = -1;
    stream = false;
    if (!temporary.empty()) unlink(temporary.c_str());
    temporary.clear();
}

bool writeOutputFile(const std::string& path, const void* data, size_t size, std::string& error) {
    OutputFile output;
    // The first failed step ends the chain, and the destructor of `output` then clears away what
    // was begun.
    return output.open(path, error) && output.write(data, size, error) && output.commit(error);
}

} // namespace os
