#pragma once
// A greyscale PNG of any size whose pixels are all black, built directly:
// every row is zeros, so the image data deflates to one literal and a run
// of longest matches, and a 16000 x 16000 image takes under 2 MB.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zero_png {

class BitWriter {
public:
    // Deflate's bit order: the first bit goes to the lowest free bit of a byte.
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1u);
    }
    // Huffman codes are sent from their most significant bit.
    void code(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u);
    }
    std::vector<uint8_t> bytes;

private:
    void put(uint32_t bit) {
        if (used == 0) bytes.push_back(0);
        bytes.back() |= uint8_t(bit << used);
        used = (used + 1) % 8;
    }
    int used = 0;
};

inline void bigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

inline uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    bigEndian(png, uint32_t(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    bigEndian(png, crc32(typed.data(), typed.size()));
}

// A zlib stream of `size` zero bytes in one fixed-Huffman block.
inline std::vector<uint8_t> zeros(uint64_t size) {
    BitWriter w;
    w.bits(1, 1);  // the final block
    w.bits(1, 2);  // fixed codes
    w.code(0x30, 8);  // the literal 0
    uint64_t left = size - 1;
    for (; left >= 258; left -= 258) {
        w.code(0xC5, 8);  // length 258 (code 285)
        w.code(0, 5);     // distance 1
    }
    for (; left > 0; --left) w.code(0x30, 8);
    w.code(0, 7);  // end of block
    std::vector<uint8_t> stream(2 + w.bytes.size());
    stream[0] = 0x78;  // deflate with a 32 KiB window, no dictionary
    stream[1] = 0x01;
    std::copy(w.bytes.begin(), w.bytes.end(), stream.begin() + 2);
    bigEndian(stream, uint32_t((size % 65521u) << 16 | 1u));  // Adler-32 of zeros
    return stream;
}

inline std::vector<uint8_t> image(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    bigEndian(header, width);
    bigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zeros(uint64_t(height) * (uint64_t(width) + 1)));  // a filter byte starts each row
    chunk(png, "IEND", {});
    return png;
}

inline bool write(const std::string& path, uint32_t width, uint32_t height) {
    const std::vector<uint8_t> png = image(width, height);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

} // namespace zero_png
