#pragma once
// What tests of "nothing the user made is lost" plant in their folder: links,
// FIFOs, device nodes, files only another user can read, and children that
// run without root's rights or under an address-space limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace planted {

constexpr uid_t kNobody = 65534;
// Exit statuses of a child that could not set itself up.
constexpr int kCannotDropRights = 99;
constexpr int kCannotLimitMemory = 98;
constexpr int kEscapedException = 97;

// 'f' file, 'l' link, 'p' FIFO, 'c' character device, 'd' folder, '-' nothing.
inline char typeOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return '-';
    if (S_ISLNK(st.st_mode)) return 'l';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISDIR(st.st_mode)) return 'd';
    return S_ISREG(st.st_mode) ? 'f' : '?';
}

inline std::string linkTarget(const std::string& path) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

// A character device with the numbers of the system's /dev/null (1, 3) or
// /dev/full (1, 7), made in the test's own folder; only root can.
inline bool makeCharDevice(const std::string& path, unsigned minor) {
    return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}
constexpr unsigned kNullMinor = 3;
constexpr unsigned kFullMinor = 7;

// The exit status of `work` run in a child process (128 + signal when it was killed).
inline int inChild(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        int status = kEscapedException;
        try {
            status = work();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As inChild, without root's rights over files: as `nobody` when the tests
// run as root, else as the user, whom a file of mode 0 stops as well.
inline int asUnprivilegedUser(const std::function<int()>& work) {
    return inChild([&] {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return kCannotDropRights;
        return work();
    });
}

// As inChild, with at most `bytes` of address space.
inline int withAddressSpaceLimit(size_t bytes, const std::function<int()>& work) {
    return inChild([&] {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = bytes;
        if (setrlimit(RLIMIT_AS, &limit) != 0) return kCannotLimitMemory;
        return work();
    });
}

// True in builds whose sanitizer reserves more address space than any limit allows.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// Drains a FIFO on a thread of its own. The test holds a writer end itself,
// so the reader never waits on an open and sees the end of the data only
// once the test calls finish(), after the program under test has exited.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) {
        keeper = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (keeper < 0) return;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        reader = std::thread([this, fd] {
            char buffer[65536];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
            close(fd);
        });
    }
    ~FifoReader() { finish(); }
    bool ready() const { return keeper >= 0 && reader.joinable(); }
    // Everything written into the FIFO until now.
    const std::string& finish() {
        if (keeper >= 0) close(keeper);
        keeper = -1;
        if (reader.joinable()) reader.join();
        return bytes;
    }

private:
    int keeper = -1;
    std::thread reader;
    std::string bytes;
};

// Processes that each run `threads` threads doing work(process, thread),
// then exit: hosts or writers racing each other.
inline std::vector<pid_t> startWorkers(int processes, int threads, const std::function<void(int, int)>& work) {
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = fork();
        if (child < 0) break;
        if (child == 0) {
            std::vector<std::thread> running;
            for (int t = 0; t < threads; ++t) running.emplace_back([&work, p, t] { work(p, t); });
            for (std::thread& thread : running) thread.join();
            _exit(0);
        }
        children.push_back(child);
    }
    return children;
}

// Calls look() until every worker has ended; how many times it looked.
inline int watchWorkers(std::vector<pid_t> workers, const std::function<void()>& look) {
    int looks = 0;
    size_t running = workers.size();
    while (running > 0) {
        look();
        ++looks;
        running = 0;
        for (pid_t& worker : workers)
            if (worker > 0 && waitpid(worker, nullptr, WNOHANG) == 0) ++running;
            else worker = 0;
    }
    return looks;
}

} // namespace planted
