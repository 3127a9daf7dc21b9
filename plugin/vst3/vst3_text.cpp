#include "plugin/vst3/vst3_text.h"

#include <cstring>

namespace vst3 {
namespace {

// The code point at text[i] and how many bytes it took.
uint32_t decode(const unsigned char* text, size_t& length) {
    const unsigned char lead = text[0];
    int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead < 0x80 || more == 0) {
        length = 1;
        return lead;
    }
    uint32_t code = lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if ((text[k] & 0xC0) != 0x80) {
            length = 1;
            return lead;
        }
        code = code << 6 | (text[k] & 0x3F);
    }
    length = size_t(more) + 1;
    return code;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

void toUtf16(const char* text, int16_t* out, size_t size) {
    if (size == 0) return;
    size_t n = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*bytes && n + 1 < size) {
        size_t length = 1;
        uint32_t code = decode(bytes, length);
        bytes += length;
        if (code >= 0x10000) {
            if (n + 2 >= size) break;
            code -= 0x10000;
            out[n++] = int16_t(0xD800 | code >> 10);
            out[n++] = int16_t(0xDC00 | (code & 0x3FF));
        } else {
            out[n++] = int16_t(code);
        }
    }
    out[n] = 0;
}

std::string fromUtf16(const int16_t* text, size_t size) {
    std::string out;
    for (size_t i = 0; text && i < size && text[i]; ++i) {
        uint32_t code = uint16_t(text[i]);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < size && uint16_t(text[i + 1]) >= 0xDC00 &&
            uint16_t(text[i + 1]) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        appendUtf8(out, code);
    }
    return out;
}

void copyAscii(char* out, const char* text, size_t size) {
    if (size == 0) return;
    const size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace vst3
