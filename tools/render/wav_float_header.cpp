#include "tools/render/wav_float_header.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 512;  // more than the chunks before the samples
constexpr size_t kFirstChunk = 12;    // after "RIFF", the size and "WAVE"
constexpr uint32_t kPlainFormatSize = 16;
constexpr uint32_t kExtensionSize = 2;
constexpr uint16_t kIeeeFloat = 3;

uint32_t little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void putLittle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool isChunk(const std::vector<uint8_t>& h, size_t at, const char* id) {
    return at + 8 <= h.size() && std::memcmp(&h[at], id, 4) == 0;
}

} // namespace

bool addFloatFormatExtension(int descriptor) {
    std::vector<uint8_t> header(kHeaderBytes);
    const ssize_t got = pread(descriptor, header.data(), header.size(), 0);
    if (got < 0) return false;
    header.resize(size_t(got));
    if (!isChunk(header, 0, "RIFF") || std::memcmp(&header[8], "WAVE", 4) != 0) return true;
    if (!isChunk(header, kFirstChunk, "fmt ") || little32(&header[kFirstChunk + 4]) != kPlainFormatSize) return true;
    if ((header[kFirstChunk + 8] | header[kFirstChunk + 9] << 8) != kIeeeFloat) return true;
    // The chunks between the format and the padding move up by two bytes.
    const size_t afterFormat = kFirstChunk + 8 + kPlainFormatSize;
    size_t pad = afterFormat;
    while (isChunk(header, pad, "fact") || isChunk(header, pad, "LIST")) pad += 8 + little32(&header[pad + 4]);
    if (!isChunk(header, pad, "PAD ") || little32(&header[pad + 4]) < kExtensionSize) return true;
    const uint32_t padSize = little32(&header[pad + 4]);
    std::vector<uint8_t> rewritten(header.begin(), header.begin() + afterFormat);
    putLittle32(&rewritten[kFirstChunk + 4], kPlainFormatSize + kExtensionSize);
    rewritten.insert(rewritten.end(), kExtensionSize, 0);  // an extension of no bytes
    rewritten.insert(rewritten.end(), header.begin() + afterFormat, header.begin() + pad);
    const size_t newPad = rewritten.size();
    rewritten.insert(rewritten.end(), {'P', 'A', 'D', ' ', 0, 0, 0, 0});
    putLittle32(&rewritten[newPad + 4], padSize - kExtensionSize);
    rewritten.insert(rewritten.end(), padSize - kExtensionSize, 0);
    return pwrite(descriptor, rewritten.data(), rewritten.size(), 0) == ssize_t(rewritten.size());
}
