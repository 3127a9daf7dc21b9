#pragma once
// VST3 strings are UTF-16; the instrument's names and texts are UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vst3 {

// At most size - 1 code units and a terminator; bytes that are no UTF-8
// read as Latin-1.
void toUtf16(const char* text, int16_t* out, size_t size);
// Up to the terminator or `size` code units.
std::string fromUtf16(const int16_t* text, size_t size);
// Copies at most size - 1 bytes and a terminator.
void copyAscii(char* out, const char* text, size_t size);

} // namespace vst3
