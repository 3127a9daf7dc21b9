#include "plugin/controller_map.h"

#include "platform/os/files.h"
#include "plugin/data_folder.h"

#include <vector>

std::atomic<int32_t> controllerMap[kParameterTableSize] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

std::string dataFolderMapPath() {
    std::string folder;
    if (!resolveDataFolder(folder)) return kControllerMapFileName;
    return folder + kControllerMapFileName;
}

} // namespace

void encodeControllerMap(uint8_t bytes[kControllerMapFileSize]) {
    for (int i = 0; i < kParameterTableSize; ++i) {
        uint32_t v = static_cast<uint32_t>(controllerMap[i].load(std::memory_order_relaxed));
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
}

void decodeControllerMap(const uint8_t* bytes, size_t size) {
    for (int i = 0; i < kParameterTableSize; ++i) {
        int32_t entry = kUnbound;
        if (size >= static_cast<size_t>(4 * i + 4)) {
            uint32_t v = 0;
            for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
            entry = static_cast<int32_t>(v);
        }
        controllerMap[i].store(entry, std::memory_order_relaxed);
    }
}

void loadControllerMap() {
    std::string path = dataFolderMapPath();
    if (!os::fileExists(path)) path = os::moduleFolder() + kControllerMapFileName;
    std::vector<uint8_t> bytes;
    if (!os::readFile(path, bytes)) {
        decodeControllerMap(nullptr, 0);
        return;
    }
    decodeControllerMap(bytes.data(), bytes.size() < kControllerMapFileSize ? bytes.size() : kControllerMapFileSize);
}

bool saveControllerMap() {
    uint8_t bytes[kControllerMapFileSize];
    encodeControllerMap(bytes);
    return os::writeFileAtomically(dataFolderMapPath(), bytes, sizeof bytes);
}
