#include "plugin/vst3/vst3_stream.h"

#include <climits>

namespace vst3 {
namespace {

constexpr int32_t kPiece = 1 << 16;

} // namespace

bool writeAll(v3_bstream** stream, const void* data, size_t size) {
    if (!stream) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const int32_t piece = size > size_t(kPiece) ? kPiece : int32_t(size);
        int32_t written = 0;
        if (v3_cpp_obj(stream)->write(stream, const_cast<uint8_t*>(bytes), piece, &written) != V3_OK) return false;
        if (written <= 0 || written > piece) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool readAll(v3_bstream** stream, size_t limit, std::vector<uint8_t>& data) {
    data.clear();
    if (!stream) return false;
    uint8_t piece[4096];
    for (;;) {
        int32_t got = 0;
        const v3_result result = v3_cpp_obj(stream)->read(stream, piece, int32_t(sizeof piece), &got);
        if (got < 0 || got > int32_t(sizeof piece)) return false;
        if (data.size() + size_t(got) > limit) return false;
        data.insert(data.end(), piece, piece + got);
        // A stream may give fewer bytes than asked; it ends when it gives
        // none, or refuses after some.
        if (result != V3_OK) return !data.empty();
        if (got == 0) return true;
    }
}

} // namespace vst3
