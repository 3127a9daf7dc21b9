#include "tools/bank/fx_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace fxb;

namespace {

constexpr size_t kParamsOffset = kFxProgramHeaderSize;
constexpr size_t kDescriptorNameOffset = 12;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out(out) {}
    void bigInt(int32_t v) { appendI32(out, v); }
    void bigReal(float v) { appendF32(out, v); }
    void littleWord(uint32_t w) {
        for (int shift = 0; shift <= 24; shift += 8) out.push_back(uint8_t(w >> shift));
    }
    void littleReal(float v) {
        uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        littleWord(w);
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
    // A name field of `width` bytes: at most width - 1 characters, zero-filled.
    void name(const char* text, size_t textCapacity, size_t width) {
        size_t n = strnlen(text, std::min(textCapacity, width - 1));
        bytes(text, n);
        zeros(width - n);
    }

private:
    std::vector<uint8_t>& out;
};

uint32_t littleWordAt(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float littleRealAt(const uint8_t* p) {
    uint32_t w = littleWordAt(p);
    float value;
    std::memcpy(&value, &w, sizeof value);
    return value;
}

void decodeProgram(const uint8_t* p, SynthProgram& program) {
    std::memcpy(program.name, p, kProgramNameSize);
    for (int j = 0; j < kParameterTableSize; ++j)
        program.values[j] = littleRealAt(p + kProgramNameSize + 4 * static_cast<size_t>(j));
}

void encodeProgram(const SynthProgram& program, ByteWriter& out) {
    out.bytes(program.name, kProgramNameSize);
    for (float v : program.values) out.littleReal(v);
}

// The fxProgram name field: 28 bytes, of which the store keeps 23 characters.
void takeProgramName(const uint8_t* field, SynthProgram& program) {
    const char* text = reinterpret_cast<const char*>(field);
    size_t n = strnlen(text, std::min(kFxProgramNameSize, size_t(kProgramNameSize - 1)));
    std::memset(program.name, 0, kProgramNameSize);
    std::memcpy(program.name, text, n);
}

std::string fourCharText(uint32_t code) {
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    for (int i = 0; i < 4; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7e) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", code);
            return hex;
        }
    }
    return std::string("'") + text + "'";
}

// One 'FxCk' record at `offset` into `program`; `next` gets the offset after
// it. False, with report.truncated, when the data ends inside the record.
bool readRegularRecord(const BigEndianReader& in, size_t offset, SynthProgram& program, FxReadReport& report,
                       size_t& next) {
    if (!in.has(offset, kFxProgramHeaderSize)) {
        report.truncated = true;
        return false;
    }
    takeProgramName(in.at(offset + kFxProgramNameOffset), program);
    uint32_t numParams = in.u32(offset + kFxCountOffset);
    uint32_t taken = std::min<uint32_t>(numParams, kParameterTableSize);
    report.parametersIgnored += numParams - taken;
    size_t params = offset + kParamsOffset;
    ++report.programsRead;
    for (uint32_t j = 0; j < taken; ++j) {
        if (!in.has(params + 4 * size_t(j), 4)) {
            report.truncated = true;
            return false;
        }
        program.values[j] = in.f32(params + 4 * size_t(j));
    }
    if (numParams > in.available(params) / 4) {
        report.truncated = true;
        return false;
    }
    next = params + 4 * size_t(numParams);
    return true;
}

void readRegularBank(const BigEndianReader& in, SynthBank& bank, FxReadReport& report) {
    uint32_t claimed = in.u32(kFxCountOffset);
    uint32_t count = std::min<uint32_t>(claimed, kProgramCount);
    report.programsIgnored = claimed - count;
    size_t offset = kFxBankHeaderSize;
    for (uint32_t i = 0; i < count; ++i)
        if (!readRegularRecord(in, offset, bank.programs[i], report, offset)) return;
}

bool readChunkBank(const BigEndianReader& in, SynthBank& bank, FxReadReport& report) {
    if (!in.has(kFxBankHeaderSize, kFxChunkSizeField)) {
        report.truncated = true;
        return true;
    }
    uint32_t claimed = in.u32(kFxBankHeaderSize);
    if (claimed != uint32_t(kBankChunkSize)) {
        report.error = "the bank chunk is " + std::to_string(claimed) + " bytes; this instrument's is " +
                       std::to_string(kBankChunkSize);
        return false;
    }
    size_t start = kFxBankHeaderSize + kFxChunkSizeField;
    size_t taken = std::min<size_t>(claimed, in.available(start));
    report.truncated = taken < claimed;
    readBankChunkImage(in.at(start), taken, bank);
    size_t programBytes = taken > size_t(offsetof(SynthBank, programs)) ? taken - offsetof(SynthBank, programs) : 0;
    report.programsRead = static_cast<int>(programBytes / sizeof(SynthProgram));
    return true;
}

void readRegularProgram(const BigEndianReader& in, SynthBank& bank, FxReadReport& report) {
    size_t next = 0;
    readRegularRecord(in, 0, bank.programs[0], report, next);
}

bool readChunkProgram(const BigEndianReader& in, SynthBank& bank, FxReadReport& report) {
    if (!in.has(kFxProgramHeaderSize, kFxChunkSizeField)) {
        report.truncated = true;
        return true;
    }
    uint32_t claimed = in.u32(kFxProgramHeaderSize);
    if (claimed > uint32_t(kProgramChunkSize)) {
        report.error = "the program chunk is " + std::to_string(claimed) + " bytes; this instrument's is at most " +
                       std::to_string(kProgramChunkSize);
        return false;
    }
    size_t start = kFxProgramHeaderSize + kFxChunkSizeField;
    size_t taken = std::min<size_t>(claimed, in.available(start));
    report.truncated = taken < claimed;
    readProgramChunkImage(in.at(start), taken, bank.programs[0]);
    report.programsRead = 1;
    return true;
}

void writeCommonHeader(ByteWriter& out, int32_t fxMagic, int32_t byteSize, int32_t count) {
    out.bigInt(kFxChunkMagic);
    out.bigInt(byteSize);
    out.bigInt(fxMagic);
    out.bigInt(kFxFormatVersion);
    out.bigInt(kUniqueId);
    out.bigInt(kFxVersion);
    out.bigInt(count);
}

constexpr size_t kRegularRecordSize = kFxProgramHeaderSize + 4 * kParameterTableSize;

void writeRegularRecord(const SynthBank& bank, int program, ByteWriter& out) {
    writeCommonHeader(out, kFxRegularProgramMagic, int32_t(kRegularRecordSize) - int32_t(kFxUncountedHeader),
                      kParameterTableSize);
    out.name(bank.programs[program].name, kProgramNameSize, kFxProgramNameSize);
    for (int j = 0; j < kParameterTableSize; ++j) out.bigReal(parameterValueIn(bank, program, j));
}

void writeBankHeader(ByteWriter& out, int32_t fxMagic, size_t total) {
    writeCommonHeader(out, fxMagic, int32_t(total) - int32_t(kFxUncountedHeader), kProgramCount);
    out.zeros(kFxBankHeaderSize - kFxCommonHeaderSize);
}

void writeProgramHeader(const SynthProgram& program, ByteWriter& out, int32_t fxMagic, size_t total) {
    writeCommonHeader(out, fxMagic, int32_t(total) - int32_t(kFxUncountedHeader), kParameterTableSize);
    out.name(program.name, kProgramNameSize, kFxProgramNameSize);
}

} // namespace

const char* fxKindName(FxKind kind) {
    switch (kind) {
    case FxKind::RegularBank: return "regular bank ('FxBk')";
    case FxKind::ChunkBank: return "chunk bank ('FBCh')";
    case FxKind::RegularProgram: return "regular program ('FxCk')";
    case FxKind::ChunkProgram: return "chunk program ('FPCh')";
    }
    return "?";
}

void freshBank(SynthBank& bank) {
    storeBankDefaults(bank);
    fillParameterTable(bank);
}

std::vector<uint8_t> bankChunkImage(const SynthBank& bank) {
    std::vector<uint8_t> image;
    image.reserve(kBankChunkSize);
    ByteWriter out(image);
    for (const ParamDescriptor& d : bank.descriptors) {
        out.bytes(&d.perProgram, 1);
        out.bytes(&d.unclamped, 1);
        out.bytes(&d.spare, 1);
        out.bytes(&d.pad, 1);
        out.littleReal(d.globalValue);
        out.littleWord(static_cast<uint32_t>(d.spareInt));
        out.bytes(d.name, kParamNameSize);
    }
    for (const SynthProgram& p : bank.programs) encodeProgram(p, out);
    return image;
}

std::vector<uint8_t> programChunkImage(const SynthProgram& program) {
    std::vector<uint8_t> image;
    image.reserve(kProgramChunkSize);
    ByteWriter out(image);
    encodeProgram(program, out);
    return image;
}

void readBankChunkImage(const uint8_t* data, size_t size, SynthBank& bank) {
    std::vector<uint8_t> image = bankChunkImage(bank);
    std::memcpy(image.data(), data, std::min(size, image.size()));
    for (int i = 0; i < kParameterTableSize; ++i) {
        const uint8_t* p = image.data() + sizeof(ParamDescriptor) * size_t(i);
        ParamDescriptor& d = bank.descriptors[i];
        d.perProgram = p[0];
        d.unclamped = p[1];
        d.spare = p[2];
        d.pad = p[3];
        d.globalValue = littleRealAt(p + 4);
        d.spareInt = static_cast<int32_t>(littleWordAt(p + 8));
        std::memcpy(d.name, p + kDescriptorNameOffset, kParamNameSize);
    }
    for (int i = 0; i < kProgramCount; ++i)
        decodeProgram(image.data() + offsetof(SynthBank, programs) + sizeof(SynthProgram) * size_t(i),
                      bank.programs[i]);
}

void readProgramChunkImage(const uint8_t* data, size_t size, SynthProgram& program) {
    std::vector<uint8_t> image = programChunkImage(program);
    std::memcpy(image.data(), data, std::min(size, image.size()));
    decodeProgram(image.data(), program);
}

bool readFx(const uint8_t* data, size_t size, SynthBank& bank, FxReadReport& report) {
    report = FxReadReport();
    BigEndianReader in({data, size});
    if (!in.has(0, kFxCommonHeaderSize)) {
        report.error = "too short for an FXB or FXP header (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (in.u32(0) != uint32_t(kFxChunkMagic)) {
        report.error = "not an FXB or FXP file (starts with " + fourCharText(in.u32(0)) + ", not 'CcnK')";
        return false;
    }
    uint32_t fxMagic = in.u32(kFxMagicOffset);
    if (fxMagic == uint32_t(kFxRegularBankMagic)) report.kind = FxKind::RegularBank;
    else if (fxMagic == uint32_t(kFxChunkBankMagic)) report.kind = FxKind::ChunkBank;
    else if (fxMagic == uint32_t(kFxRegularProgramMagic)) report.kind = FxKind::RegularProgram;
    else if (fxMagic == uint32_t(kFxChunkProgramMagic)) report.kind = FxKind::ChunkProgram;
    else {
        report.error = "unknown file type " + fourCharText(fxMagic) + " (expected 'FxBk', 'FBCh', 'FxCk' or 'FPCh')";
        return false;
    }
    uint32_t fxID = in.u32(kFxIdOffset);
    if (fxID != uint32_t(kUniqueId)) {
        report.error = "the file belongs to another plug-in (unique ID " + fourCharText(fxID) + ", not 'kzwa')";
        return false;
    }
    freshBank(bank);
    switch (report.kind) {
    case FxKind::RegularBank: readRegularBank(in, bank, report); return true;
    case FxKind::ChunkBank: return readChunkBank(in, bank, report);
    case FxKind::RegularProgram: readRegularProgram(in, bank, report); return true;
    case FxKind::ChunkProgram: return readChunkProgram(in, bank, report);
    }
    return false;
}

std::vector<uint8_t> writeFx(const SynthBank& bank, FxKind kind, int program) {
    program = std::clamp(program, 0, kProgramCount - 1);
    std::vector<uint8_t> file;
    ByteWriter out(file);
    switch (kind) {
    case FxKind::RegularBank:
        writeBankHeader(out, kFxRegularBankMagic, kFxBankHeaderSize + kProgramCount * kRegularRecordSize);
        for (int p = 0; p < kProgramCount; ++p) writeRegularRecord(bank, p, out);
        break;
    case FxKind::ChunkBank:
        writeBankHeader(out, kFxChunkBankMagic, kFxBankHeaderSize + kFxChunkSizeField + kBankChunkSize);
        out.bigInt(kBankChunkSize);
        out.bytes(bankChunkImage(bank).data(), kBankChunkSize);
        break;
    case FxKind::RegularProgram:
        writeRegularRecord(bank, program, out);
        break;
    case FxKind::ChunkProgram:
        writeProgramHeader(bank.programs[program], out, kFxChunkProgramMagic,
                           kFxProgramHeaderSize + kFxChunkSizeField + kProgramChunkSize);
        out.bigInt(kProgramChunkSize);
        out.bytes(programChunkImage(bank.programs[program]).data(), kProgramChunkSize);
        break;
    }
    return file;
}
