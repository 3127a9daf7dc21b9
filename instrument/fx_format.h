#pragma once
// Bank (.fxb) and program (.fxp) files. Every header
// field is big-endian: the common header chunkMagic, byteSize, fxMagic,
// version, fxID, fxVersion, numPrograms / numParams; then a bank has
// future[128] and a program prgName[28]; then parameter records or values,
// or an int32 chunk size and an opaque chunk.
#include "instrument/unique_id.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace fxb {

constexpr int32_t kFxChunkMagic = fourCharId('C', 'c', 'n', 'K');
constexpr int32_t kFxRegularBankMagic = fourCharId('F', 'x', 'B', 'k');
constexpr int32_t kFxChunkBankMagic = fourCharId('F', 'B', 'C', 'h');
constexpr int32_t kFxRegularProgramMagic = fourCharId('F', 'x', 'C', 'k');
constexpr int32_t kFxChunkProgramMagic = fourCharId('F', 'P', 'C', 'h');

constexpr size_t kFxMagicOffset = 8;
constexpr size_t kFxIdOffset = 16;
constexpr size_t kFxVersionOffset = 20;
constexpr size_t kFxCountOffset = 24;        // numPrograms in a bank, numParams in a program
constexpr size_t kFxCommonHeaderSize = 28;   // chunkMagic .. numPrograms / numParams
constexpr size_t kFxProgramNameOffset = 28;
constexpr size_t kFxProgramNameSize = 28;
constexpr size_t kFxBankHeaderSize = 156;    // common header and future[128]
constexpr size_t kFxProgramHeaderSize = 56;  // common header and prgName[28]
constexpr size_t kFxChunkSizeField = 4;      // the int32 before an opaque chunk
constexpr size_t kFxUncountedHeader = 8;     // chunkMagic and byteSize are not in byteSize

// Big-endian fields of a file in memory. Reads beyond the bytes give 0;
// `has` tells the caller whether a field is there at all.
class BigEndianReader {
public:
    explicit BigEndianReader(std::span<const uint8_t> bytes) : bytes(bytes) {}

    size_t size() const { return bytes.size(); }
    bool has(size_t offset, size_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    size_t available(size_t offset) const { return offset <= bytes.size() ? bytes.size() - offset : 0; }
    const uint8_t* at(size_t offset) const { return bytes.data() + offset; }

    uint32_t u32(size_t offset) const {
        if (!has(offset, 4)) return 0;
        const uint8_t* p = bytes.data() + offset;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(size_t offset) const {
        uint32_t bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    std::span<const uint8_t> bytes;
};

inline void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

inline void appendI32(std::vector<uint8_t>& out, int32_t value) { appendU32(out, static_cast<uint32_t>(value)); }

inline void appendF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, bits);
}

} // namespace fxb
