#include "tools/render/fx_file.h"

#include "platform/vst/aeffect.h"

#include <cstring>

namespace tool {
namespace {

constexpr int32_t kChunkMagic = vst::fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kRegularBankMagic = vst::fourCharCode('F', 'x', 'B', 'k');
constexpr int32_t kChunkBankMagic = vst::fourCharCode('F', 'B', 'C', 'h');
constexpr int32_t kRegularProgramMagic = vst::fourCharCode('F', 'x', 'C', 'k');
constexpr int32_t kChunkProgramMagic = vst::fourCharCode('F', 'P', 'C', 'h');

// Offsets shared by both headers.
constexpr size_t kFxMagicAt = 8;
constexpr size_t kFxIdAt = 16;
constexpr size_t kFxVersionAt = 20;
constexpr size_t kCountAt = 24;  // numPrograms in a bank, numParams in a program
constexpr size_t kProgramNameAt = 28;
constexpr size_t kProgramNameSize = 28;
constexpr size_t kBankContentAt = 156;
constexpr size_t kProgramContentAt = 56;

// The bytes of one file with bounds-checked big-endian reads.
struct BigEndianBytes {
    const uint8_t* data;
    size_t size;

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    bool i32(size_t offset, int32_t& value) const {
        if (!has(offset, 4)) return false;
        uint32_t bits = (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) |
                        (uint32_t(data[offset + 2]) << 8) | data[offset + 3];
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool f32(size_t offset, float& value) const {
        int32_t bits;
        if (!i32(offset, bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
};

// The magic values first, so a file of the other kind is named as such even when short.
bool readMagic(const BigEndianBytes& bytes, int32_t& fxMagic, std::string& error) {
    int32_t chunkMagic;
    if (!bytes.i32(0, chunkMagic) || chunkMagic != kChunkMagic) {
        error = "not a bank or program file (no 'CcnK' magic)";
        return false;
    }
    if (!bytes.i32(kFxMagicAt, fxMagic)) {
        error = "truncated: the header is cut off";
        return false;
    }
    return true;
}

bool readHeader(const BigEndianBytes& bytes, size_t headerSize, FxFile& file, std::string& error) {
    if (!bytes.has(0, headerSize)) {
        error = "truncated: the header is cut off";
        return false;
    }
    bytes.i32(kFxIdAt, file.fxID);
    bytes.i32(kFxVersionAt, file.fxVersion);
    return true;
}

bool readChunk(const BigEndianBytes& bytes, size_t at, FxFile& file, std::string& error) {
    int32_t size;
    if (!bytes.i32(at, size)) {
        error = "truncated: the chunk size is cut off";
        return false;
    }
    if (size < 0 || !bytes.has(at + 4, static_cast<size_t>(size))) {
        error = "truncated: the chunk claims " + std::to_string(size) + " bytes, the file holds " +
                std::to_string(bytes.size - at - 4);
        return false;
    }
    file.chunk.assign(bytes.data + at + 4, bytes.data + at + 4 + size);
    return true;
}

// A parameter-list program record ('FxCk') at `at`; `next` gets the offset after it.
bool readProgramRecord(const BigEndianBytes& bytes, size_t at, FxProgram& program, size_t& next,
                       std::string& error) {
    int32_t count;
    if (!bytes.has(at, kProgramContentAt) || !bytes.i32(at + kCountAt, count)) {
        error = "truncated: program record at byte " + std::to_string(at) + " is cut off";
        return false;
    }
    if (count < 0 || !bytes.has(at + kProgramContentAt, static_cast<size_t>(count) * 4)) {
        error = "truncated: program record at byte " + std::to_string(at) + " claims " + std::to_string(count) +
                " parameters";
        return false;
    }
    const char* name = reinterpret_cast<const char*>(bytes.data + at + kProgramNameAt);
    program.name.assign(name, strnlen(name, kProgramNameSize - 1));
    program.values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) bytes.f32(at + kProgramContentAt + 4 * size_t(i), program.values[i]);
    next = at + kProgramContentAt + 4 * static_cast<size_t>(count);
    return true;
}

} // namespace

std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

bool parseBankFile(const uint8_t* data, size_t size, FxFile& file, std::string& error) {
    BigEndianBytes bytes{data, size};
    int32_t fxMagic = 0;
    FxFile result;
    if (!readMagic(bytes, fxMagic, error)) return false;
    if (fxMagic == kRegularProgramMagic || fxMagic == kChunkProgramMagic) {
        error = "this is a program file (.fxp), not a bank";
        return false;
    }
    if (fxMagic != kRegularBankMagic && fxMagic != kChunkBankMagic) {
        error = "not a bank: unknown kind '" + fourCharText(fxMagic) + "'";
        return false;
    }
    if (!readHeader(bytes, kBankContentAt, result, error)) return false;
    if (fxMagic == kChunkBankMagic) {
        result.kind = FxKind::chunkBank;
        if (!readChunk(bytes, kBankContentAt, result, error)) return false;
    } else {
        result.kind = FxKind::regularBank;
        int32_t count;
        bytes.i32(kCountAt, count);
        if (count < 0) {
            error = "bad program count " + std::to_string(count);
            return false;
        }
        size_t at = kBankContentAt;
        for (int32_t i = 0; i < count; ++i) {
            // Each record is at least a header long, so a huge count fails here, not in memory.
            FxProgram program;
            if (!readProgramRecord(bytes, at, program, at, error)) return false;
            result.programs.push_back(std::move(program));
        }
    }
    file = std::move(result);
    return true;
}

bool parseProgramFile(const uint8_t* data, size_t size, FxFile& file, std::string& error) {
    BigEndianBytes bytes{data, size};
    int32_t fxMagic = 0;
    FxFile result;
    if (!readMagic(bytes, fxMagic, error)) return false;
    if (fxMagic == kRegularBankMagic || fxMagic == kChunkBankMagic) {
        error = "this is a bank file (.fxb), not a program";
        return false;
    }
    if (fxMagic != kRegularProgramMagic && fxMagic != kChunkProgramMagic) {
        error = "not a program: unknown kind '" + fourCharText(fxMagic) + "'";
        return false;
    }
    if (!readHeader(bytes, kProgramContentAt, result, error)) return false;
    if (fxMagic == kChunkProgramMagic) {
        result.kind = FxKind::chunkProgram;
        if (!readChunk(bytes, kProgramContentAt, result, error)) return false;
    } else {
        result.kind = FxKind::regularProgram;
        FxProgram program;
        size_t next;
        if (!readProgramRecord(bytes, 0, program, next, error)) return false;
        result.programs.push_back(std::move(program));
    }
    file = std::move(result);
    return true;
}

} // namespace tool
