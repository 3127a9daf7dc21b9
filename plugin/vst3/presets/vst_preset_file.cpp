#include "plugin/vst3/presets/vst_preset_file.h"

#include <cstdio>
#include <cstring>

namespace vst3 {
namespace {

constexpr size_t kHeaderSize = 4 + 4 + 32 + 8;
constexpr int32_t kFileVersion = 1;
constexpr size_t kEntrySize = 4 + 8 + 8;

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

uint64_t get(std::span<const uint8_t> in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | in[at + size_t(k)];
    return v;
}

} // namespace

// The bytes of the id in the order the four words read, as on Linux.
std::string classIdText(const v3_tuid classId) {
    char text[33];
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02X", classId[i]);
    return std::string(text, 32);
}

std::vector<uint8_t> presetFile(const v3_tuid classId, std::span<const uint8_t> componentState) {
    std::vector<uint8_t> out = {'V', 'S', 'T', '3'};
    put(out, uint32_t(kFileVersion), 4);
    const std::string id = classIdText(classId);
    out.insert(out.end(), id.begin(), id.end());
    put(out, kHeaderSize + componentState.size(), 8);
    out.insert(out.end(), componentState.begin(), componentState.end());
    out.insert(out.end(), {'L', 'i', 's', 't'});
    put(out, 1, 4);
    out.insert(out.end(), {'C', 'o', 'm', 'p'});
    put(out, kHeaderSize, 8);
    put(out, componentState.size(), 8);
    return out;
}

bool componentStateOf(std::span<const uint8_t> file, const v3_tuid classId, std::vector<uint8_t>& state) {
    if (file.size() < kHeaderSize || std::memcmp(file.data(), "VST3", 4) != 0) return false;
    if (std::memcmp(file.data() + 8, classIdText(classId).data(), 32) != 0) return false;
    const uint64_t list = get(file, 40, 8);
    if (list > file.size() || file.size() - list < 8 || std::memcmp(file.data() + list, "List", 4) != 0) return false;
    const uint64_t count = get(file, size_t(list) + 4, 4);
    if (count > (file.size() - list - 8) / kEntrySize) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t entry = size_t(list + 8 + i * kEntrySize);
        if (std::memcmp(file.data() + entry, "Comp", 4) != 0) continue;
        const uint64_t at = get(file, entry + 4, 8), size = get(file, entry + 12, 8);
        if (at > file.size() || size > file.size() - at) return false;
        state.assign(file.begin() + long(at), file.begin() + long(at + size));
        return true;
    }
    return false;
}

} // namespace vst3
