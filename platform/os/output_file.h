#pragma once
// The output of a command-line tool. A plain file, or nothing yet, is
// written under a temporary name beside it and moved over it only when
// complete; a device or FIFO is written in place as a stream and stays what
// it is; a link is followed to what it names. Every write error is kept,
// so a run that lost data fails. POSIX only.
#include <cstddef>
#include <string>

namespace os {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards an unfinished file

    // False, with the reason in `error`, when nothing can be written there.
    bool open(const std::string& path, std::string& error);
    // What to write to; seekable unless the output is a stream.
    int descriptor() const { return fd; }
    bool isStream() const { return stream; }
    bool write(const void* data, size_t size, std::string& error);
    // Flushes and closes; a plain file is moved into place.
    bool commit(std::string& error);
    // A plain file's temporary is removed; the destination is left as it was.
    void discard();

private:
    int fd = -1;
    bool stream = false;
    std::string destination;  // the path written in the end, links followed
    std::string temporary;
};

// The whole of `data` to `path` as an OutputFile; false with the reason.
bool writeOutputFile(const std::string& path, const void* data, size_t size, std::string& error);

} // namespace os
