#pragma once
// Bank (.fxb) and program (.fxp) files of the plug-in interface: big-endian
// records holding either parameter lists or one opaque chunk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

enum class FxKind { regularBank, chunkBank, regularProgram, chunkProgram };

struct FxProgram {
    std::string name;  // at most 27 characters
    std::vector<float> values;
};

struct FxFile {
    FxKind kind = FxKind::regularBank;
    int32_t fxID = 0;       // the unique ID of the plug-in the file was saved from
    int32_t fxVersion = 0;
    std::vector<FxProgram> programs;  // regular bank: one per record; regular program: one
    std::vector<uint8_t> chunk;       // chunk bank or chunk program
};

// False with a one-line reason in `error` (wrong magic, truncated, bad
// counts). Nothing is read beyond `size`.
bool parseBankFile(const uint8_t* data, size_t size, FxFile& file, std::string& error);
bool parseProgramFile(const uint8_t* data, size_t size, FxFile& file, std::string& error);

// "kzwa" for a four-character code; non-printing characters as '?'.
std::string fourCharText(int32_t code);

} // namespace tool
