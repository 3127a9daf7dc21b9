/*
 * Locates the module's and the user's folders, queries, lists, reads and replaces files, and
 * starts a viewer for a document, all through POSIX calls. A replacement keeps a fixed order:
 * create a temporary in the target's folder, write every byte, flush, close, rename. A reader of
 * the path therefore sees the old content or the new, not a mixture. The module folder override
 * outlives single calls and is guarded by a mutex.
 */
#include "platform/os/files.h"

#include "platform/os/posix_temporary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {
namespace {

std::mutex overrideMutex;
// Built on first use, so it also works during static initialisation. Callers hold overrideMutex
// while they use the reference.
std::string& moduleOverride() {
    static std::string folder;
    return folder;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string baseFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    // A relative value counts as unset, as the XDG rules ask: with "data" here the result comes
    // from HOME. Without HOME as well, it is empty.
    if (value && value[0] == '/') return withoutTrailingSlash(value);
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return std::string();
    return withoutTrailingSlash(home) + "/" + homeRelative;
}

} // namespace

std::string moduleFolder() {
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (!moduleOverride().empty()) return moduleOverride();
    }
    Dl_info info{};
    // The address of a function in this very code leads to the library it was linked into, so a
    // plug-in gets its own folder and not the host program's.
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname) return "./";
    std::string path = info.dli_fname;
    char resolved[4096];
    if (realpath(path.c_str(), resolved)) path = resolved;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

void overrideModuleFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(overrideMutex);
    moduleOverride() = folder;
    // moduleFolder() returns this string unchanged and its results end in a slash, so "/tmp/x" is
    // kept as "/tmp/x/". An empty folder stays empty, which turns the override off.
    if (!folder.empty() && folder.back() != '/') moduleOverride() += '/';
}

std::string userDataBase() { return baseFolder("XDG_DATA_HOME", ".local/share"); }
std::string userConfigBase() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

bool folderExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return true;
    // An existing folder counts as success, even if another process made it a moment ago; a plain
    // file of that name does not. errno is read first, since folderExists may change it.
    return errno == EEXIST && folderExists(path);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // Starting at 1 keeps the leading slash of an absolute path from giving an empty part. "/a/b"
    // is cut at 2 and 4, which makes "/a" and then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (!folderExists(part) && !makeFolder(part)) return false;
        }
    }
    return true;
}

std::vector<std::string> listEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listFolders(const std::string& path) {
    std::vector<std::string> names;
    for (std::string& name : listEntries(path))
        if (folderExists(withoutTrailingSlash(path) + "/" + name)) names.push_back(std::move(name));
    return names;
}

bool readFile(const std::string& path, std::vector<uint8_t>& data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    // The caller's vector changes only after a read without error.
    if (ok) data.swap(bytes);
    return ok;
}

FileRead readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& data) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::failed;
    if (!S_ISREG(st.st_mode)) return FileRead::notRegular;
    // Without blocking, in case a FIFO has taken the file's place since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileRead::missing : FileRead::failed;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FileRead::notRegular;
    }
    std::vector<uint8_t> bytes(std::min<size_t>(limit, size_t(st.st_size)));
    size_t got = 0;
    bool ok = true;
    // A file that grows while it is read is read up to the limit.
    while (got < limit) {
        // The size from fstat is only a first guess. With 100 bytes and a large limit, once 100
        // are read the vector grows to 65636, the next read returns 0, and the last resize cuts it
        // back to 100. A caller can pass its maximum plus one to recognise a file that is too
        // large.
        if (got == bytes.size()) bytes.resize(std::min(limit, got + 65536));
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    if (!ok) return FileRead::failed;
    bytes.resize(got);
    data.swap(bytes);
    return FileRead::ok;
}

namespace posix {
namespace {

// Names a writer tries before it gives up; only a folder full of leftovers
// (or of planted names) uses more than the first.
constexpr int kTemporaryAttempts = 64;

} // namespace

int createTemporaryBeside(const std::string& path, mode_t mode, std::string& name) {
    const std::string prefix = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(gettid()) + ".";
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        name = prefix + std::to_string(attempt);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a taken name is worth another number. On failure `name` still holds the last one
        // tried, which may be another writer's file, so the caller must not remove it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing would keep this loop going forever, so it is reported as a
        // full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        written += size_t(n);
    }
    return true;
}

bool publishTemporary(int fd, const std::string& temporary, const std::string& path) {
    // Flushing before the rename keeps a crash from leaving `path` naming content that never
    // reached the disk. The descriptor is closed on success and failure alike, and the first error
    // is saved because close and unlink may overwrite errno.
    bool ok = fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    // The new name itself reaches the disk with its folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        // The rename has already happened, so a failure to flush the folder does not turn the
        // result into false.
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

} // namespace posix

bool isReplaceableFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
    return errno == ENOENT;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
    struct stat existing {};
    const bool exists = lstat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    // The replacement keeps the mode the user gave the file; until then no
    // one else may read it.
    std::string temporary;
    const int fd = posix::createTemporaryBeside(path, exists ? 0600 : 0644, temporary);
    if (fd < 0) return false;
    // The umask narrows the mode given to open but not the one given to fchmod, so this can give
    // back the old file's bits. Up to here a failure must close and unlink by itself;
    // publishTemporary takes over both duties.
    if ((exists && fchmod(fd, existing.st_mode & 07777) != 0) || !posix::writeAll(fd, data, size)) {
        const int failure = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    return posix::publishTemporary(fd, temporary, path);
}

namespace {

// The program as the shell would find it, looked up before forking: between
// fork and exec only async-signal-safe calls are allowed.
std::string findProgram(const std::string& program) {
    auto runnable = [](const std::string& candidate) {
        struct stat info {};
        return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0;
    };
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return runnable(program) ? program : "";
    const char* searchPath = std::getenv("PATH");
    std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // An empty entry means the current folder, and `<=` lets an empty last one count: "/a::/b" is
    // searched as "/a", ".", "/b", and "/a:" as "/a", ".".
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        if (runnable(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

// The viewer runs as a grandchild that the system adopts, so a viewer that
// exits long after the call never stays behind as an unreaped child of the
// host. A close-on-exec pipe tells whether the exec itself succeeded.
bool spawnDetached(const std::string& program, const std::string& argument) {
    const std::string resolved = findProgram(program);
    if (resolved.empty()) return false;
    // Filled before the fork because building a vector allocates. The viewer sees its name as
    // given, while execve gets the resolved path.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        const pid_t viewer = fork();
        if (viewer == 0) {
            execve(resolved.c_str(), argv.data(), environ);
            const int failure = errno;
            ssize_t ignored = write(report[1], &failure, sizeof failure);
            (void)ignored;
            _exit(127);
        }
        // The middle process ends at once, and its status tells whether the second fork worked.
        // _exit skips the exit handlers and buffered output copied from the host.
        _exit(viewer > 0 ? 0 : 1);
    }
    // While this end stayed open here, the read below could not reach the end of the pipe.
    close(report[1]);
    int status = 0;
    bool forked = false;
    if (child > 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    int failure = 0;
    ssize_t n = 0;
    if (forked) {
        do n = read(report[0], &failure, sizeof failure);
        while (n < 0 && errno == EINTR);
    }
    close(report[0]);
    // A successful exec closes the last write end, so read returns 0; a failed one sends its
    // errno, and read returns that many bytes.
    return forked && n == 0;
}

} // namespace

bool openDocument(const std::string& path, const std::string& viewer) {
    // Success means that the viewer started; if it then rejects the document, xdg-open is not
    // tried.
    if (!viewer.empty() && spawnDetached(viewer, path)) return true;
    return spawnDetached("xdg-open", path);
}

} // namespace os
