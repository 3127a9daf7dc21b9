#include "tools/bank/source_file.h"

#include "platform/os/files.h"
#include "tools/bank/preset_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

void printToolError(const std::string& path, int line, const std::string& message) {
    if (line > 0) std::fprintf(stderr, "%s:%d: error: %s\n", path.c_str(), line, message.c_str());
    else std::fprintf(stderr, "%s: error: %s\n", path.c_str(), message.c_str());
}

bool readPresetSource(const std::string& path, SynthBank& bank, int& programCount) {
    std::vector<uint8_t> bytes;
    if (!os::readFile(path, bytes)) {
        printToolError(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
        return false;
    }
    TextError error;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parsePresetText(text, bank, programCount, error)) {
        printToolError(path, error.line, error.message);
        return false;
    }
    return true;
}
