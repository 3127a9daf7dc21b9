#include "instrument/controller_map.h"

#include "platform/os/files.h"
#include "instrument/data_folder.h"

#include <cstdio>
#include <vector>

std::atomic<int32_t> controllerMap[kParameterTableSize] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

constexpr const char* kNoDataFolderNotice =
    "Aurivelle: no data folder could be found or made; MIDI controller bindings are kept for this session only\n";

// Whether the map in memory may replace the file: it came from a file, there
// was no file to lose, or the user has changed it since. A file that exists
// but cannot be read keeps the user's bindings only if it is left alone.
std::atomic<bool> mapMayReplaceFile{true};
std::atomic<bool> noFolderNoticeShown{false};

// The data folder's map file; empty when there is no data folder, which is
// told once per process: without one, nothing is written anywhere.
std::string dataFolderMapPath() {
    std::string folder;
    if (resolveDataFolder(folder)) return folder + kControllerMapFileName;
    if (!noFolderNoticeShown.exchange(true)) std::fputs(kNoDataFolderNotice, stderr);
    return std::string();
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
    const std::string dataPath = dataFolderMapPath();
    // A link, FIFO or device the user keeps at the map's place is theirs:
    // it is never replaced (nor waited on).
    const bool leftAlone = !dataPath.empty() && !os::isReplaceableFile(dataPath);
    if (leftAlone)
        std::fprintf(stderr, "Aurivelle: %s is not a regular file; it is left as it is and MIDI controller bindings "
                             "are not saved\n", dataPath.c_str());
    std::string path = dataPath;
    std::vector<uint8_t> bytes;
    // Only what a map can hold is read, however large the file.
    os::FileRead read = path.empty() ? os::FileRead::missing : os::readRegularFile(path, kControllerMapFileSize, bytes);
    if (read == os::FileRead::missing) {
        path = os::moduleFolder() + kControllerMapFileName;
        read = os::readRegularFile(path, kControllerMapFileSize, bytes);
    }
    switch (read) {
    case os::FileRead::missing:
        // Without a data folder the map lives in memory: a later instance
        // keeps what an earlier one learned.
        if (!dataPath.empty()) decodeControllerMap(nullptr, 0);
        mapMayReplaceFile.store(true);
        return;
    case os::FileRead::notRegular:
    case os::FileRead::failed:
        if (!leftAlone || path != dataPath)
            std::fprintf(stderr,
                         "Aurivelle: cannot read %s; it is left as it is and MIDI controller bindings start empty\n",
                         path.c_str());
        decodeControllerMap(nullptr, 0);
        mapMayReplaceFile.store(false);
        return;
    case os::FileRead::ok: break;
    }
    decodeControllerMap(bytes.data(), bytes.size());
    // A file shorter than a map (a write cut short, an empty file) is not a
    // map of no bindings: it is kept until the user changes one.
    const bool whole = bytes.size() == kControllerMapFileSize;
    if (!whole && path == dataPath)
        std::fprintf(stderr, "Aurivelle: %s holds %zu bytes, not a whole controller map; it is left as it is until a "
                             "binding is learned or forgotten\n", path.c_str(), bytes.size());
    mapMayReplaceFile.store(whole || path != dataPath);
}

void markControllerMapChanged() { mapMayReplaceFile.store(true); }

bool saveControllerMap() {
    if (!mapMayReplaceFile.load()) return false;
    const std::string path = dataFolderMapPath();
    if (path.empty()) return false;
    uint8_t bytes[kControllerMapFileSize];
    encodeControllerMap(bytes);
    return os::writeFileAtomically(path, bytes, sizeof bytes);
}
