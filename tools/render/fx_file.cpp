#include "tools/render/fx_file.h"

#include "instrument/fx_format.h"

#include <cstring>

namespace tool {
namespace {

using fxb::BigEndianReader;

// The magic values first, so a file of the other kind is named as such even when short.
bool readMagic(const BigEndianReader& bytes, int32_t& fxMagic, std::string& error) {
    if (!bytes.has(0, 4) || bytes.i32(0) != fxb::kFxChunkMagic) {
        error = "not a bank or program file (no 'CcnK' magic)";
        return false;
    }
    if (!bytes.has(fxb::kFxMagicOffset, 4)) {
        error = "truncated: the header is cut off";
        return false;
    }
    fxMagic = bytes.i32(fxb::kFxMagicOffset);
    return true;
}

bool readHeader(const BigEndianReader& bytes, size_t headerSize, FxFile& file, std::string& error) {
    if (!bytes.has(0, headerSize)) {
        error = "truncated: the header is cut off";
        return false;
    }
    file.fxID = bytes.i32(fxb::kFxIdOffset);
    file.fxVersion = bytes.i32(fxb::kFxVersionOffset);
    return true;
}

bool readChunk(const BigEndianReader& bytes, size_t at, FxFile& file, std::string& error) {
    if (!bytes.has(at, fxb::kFxChunkSizeField)) {
        error = "truncated: the chunk size is cut off";
        return false;
    }
    int32_t size = bytes.i32(at);
    size_t start = at + fxb::kFxChunkSizeField;
    if (size < 0 || !bytes.has(start, static_cast<size_t>(size))) {
        error = "truncated: the chunk claims " + std::to_string(size) + " bytes, the file holds " +
                std::to_string(bytes.available(start));
        return false;
    }
    file.chunk.assign(bytes.at(start), bytes.at(start) + size);
    return true;
}

// A parameter-list program record ('FxCk') at `at`; `next` gets the offset after it.
bool readProgramRecord(const BigEndianReader& bytes, size_t at, FxProgram& program, size_t& next,
                       std::string& error) {
    if (!bytes.has(at, fxb::kFxProgramHeaderSize)) {
        error = "truncated: program record at byte " + std::to_string(at) + " is cut off";
        return false;
    }
    int32_t count = bytes.i32(at + fxb::kFxCountOffset);
    size_t values = at + fxb::kFxProgramHeaderSize;
    if (count < 0 || !bytes.has(values, static_cast<size_t>(count) * 4)) {
        error = "truncated: program record at byte " + std::to_string(at) + " claims " + std::to_string(count) +
                " parameters";
        return false;
    }
    const char* name = reinterpret_cast<const char*>(bytes.at(at + fxb::kFxProgramNameOffset));
    program.name.assign(name, strnlen(name, fxb::kFxProgramNameSize - 1));
    program.values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) program.values[i] = bytes.f32(values + 4 * size_t(i));
    next = values + 4 * static_cast<size_t>(count);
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
    BigEndianReader bytes({data, size});
    int32_t fxMagic = 0;
    FxFile result;
    if (!readMagic(bytes, fxMagic, error)) return false;
    if (fxMagic == fxb::kFxRegularProgramMagic || fxMagic == fxb::kFxChunkProgramMagic) {
        error = "this is a program file (.fxp), not a bank";
        return false;
    }
    if (fxMagic != fxb::kFxRegularBankMagic && fxMagic != fxb::kFxChunkBankMagic) {
        error = "not a bank: unknown kind '" + fourCharText(fxMagic) + "'";
        return false;
    }
    if (!readHeader(bytes, fxb::kFxBankHeaderSize, result, error)) return false;
    if (fxMagic == fxb::kFxChunkBankMagic) {
        result.kind = FxKind::chunkBank;
        if (!readChunk(bytes, fxb::kFxBankHeaderSize, result, error)) return false;
    } else {
        result.kind = FxKind::regularBank;
        int32_t count = bytes.i32(fxb::kFxCountOffset);
        if (count < 0) {
            error = "bad program count " + std::to_string(count);
            return false;
        }
        size_t at = fxb::kFxBankHeaderSize;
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
    BigEndianReader bytes({data, size});
    int32_t fxMagic = 0;
    FxFile result;
    if (!readMagic(bytes, fxMagic, error)) return false;
    if (fxMagic == fxb::kFxRegularBankMagic || fxMagic == fxb::kFxChunkBankMagic) {
        error = "this is a bank file (.fxb), not a program";
        return false;
    }
    if (fxMagic != fxb::kFxRegularProgramMagic && fxMagic != fxb::kFxChunkProgramMagic) {
        error = "not a program: unknown kind '" + fourCharText(fxMagic) + "'";
        return false;
    }
    if (!readHeader(bytes, fxb::kFxProgramHeaderSize, result, error)) return false;
    if (fxMagic == fxb::kFxChunkProgramMagic) {
        result.kind = FxKind::chunkProgram;
        if (!readChunk(bytes, fxb::kFxProgramHeaderSize, result, error)) return false;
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
