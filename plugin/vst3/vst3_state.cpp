#include "plugin/vst3/vst3_state.h"

#include "instrument/parameter_table.h"

#include <cstring>

namespace vst3 {
namespace {

constexpr uint8_t kBankMagic[4] = {'A', 'u', 'V', '3'};
constexpr uint8_t kProgramMagic[4] = {'A', 'u', 'V', 'P'};
constexpr size_t kHeaderSize = 4 + 4;

void putWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

uint32_t wordAt(std::span<const uint8_t> in, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | in[at + size_t(k)];
    return v;
}

std::vector<uint8_t> header(StateKind kind) {
    const uint8_t* magic = kind == StateKind::bank ? kBankMagic : kProgramMagic;
    std::vector<uint8_t> out(magic, magic + 4);
    putWord(out, kStateVersion);
    return out;
}

} // namespace

std::vector<uint8_t> encodeBankState(int32_t program, std::span<const uint8_t> bank) {
    std::vector<uint8_t> out = header(StateKind::bank);
    putWord(out, uint32_t(program));
    putWord(out, uint32_t(bank.size()));
    out.insert(out.end(), bank.begin(), bank.end());
    return out;
}

std::vector<uint8_t> encodeProgramState(std::span<const uint8_t> program) {
    std::vector<uint8_t> out = header(StateKind::program);
    putWord(out, uint32_t(program.size()));
    out.insert(out.end(), program.begin(), program.end());
    return out;
}

bool decodeState(std::span<const uint8_t> record, DecodedState& state) {
    if (record.size() < kHeaderSize || wordAt(record, 4) != kStateVersion) return false;
    size_t at = kHeaderSize;
    if (std::memcmp(record.data(), kBankMagic, 4) == 0) {
        if (record.size() < at + 8) return false;
        const int32_t program = int32_t(wordAt(record, at));
        const uint32_t size = wordAt(record, at + 4);
        at += 8;
        if (program < 0 || program >= kProgramCount) return false;
        if (size != uint32_t(kBankChunkSize) || record.size() != at + size) return false;
        state = {StateKind::bank, program, record.subspan(at, size)};
        return true;
    }
    if (std::memcmp(record.data(), kProgramMagic, 4) == 0) {
        if (record.size() < at + 4) return false;
        const uint32_t size = wordAt(record, at);
        at += 4;
        if (size != uint32_t(kProgramChunkSize) || record.size() != at + size) return false;
        state = {StateKind::program, -1, record.subspan(at, size)};
        return true;
    }
    return false;
}

} // namespace vst3
