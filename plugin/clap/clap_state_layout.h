#pragma once
// The CLAP state: a small header of its own around the bank chunk (the
// same bytes as the VST2 chunk and the LV2 bank key), so one saved state
// moves between formats. Little-endian:
//   0  magic "AUVC"
//   4  version (1)
//   8  current program (0 to 127)
//   12 bank size in bytes
//   16 the bank chunk
#include <cstddef>
#include <cstdint>

namespace clapshell {

constexpr uint8_t kStateMagic[4] = {'A', 'U', 'V', 'C'};
constexpr uint32_t kStateVersion = 1;
constexpr size_t kStateHeaderSize = 16;

inline void putWord(uint8_t* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
}

inline uint32_t wordAt(const uint8_t* at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t(at[i]) << (8 * i);
    return word;
}

} // namespace clapshell
