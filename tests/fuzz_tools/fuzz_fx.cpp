// libFuzzer entry: any bytes through the bank and program file readers.
#include "tools/render/fx_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tool::FxFile file;
    std::string error;
    bool bank = tool::parseBankFile(data, size, file, error);
    if (!bank && error.empty()) std::abort();
    if (bank && file.kind == tool::FxKind::chunkBank && file.chunk.size() > size) std::abort();
    error.clear();
    if (!tool::parseProgramFile(data, size, file, error) && error.empty()) std::abort();
    return 0;
}
