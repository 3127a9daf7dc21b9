#pragma once
#include <cstddef>
#include <cstring>

// Copies at most `limit` characters and always terminates.
inline void copyText(char* out, const char* text, size_t limit) {
    size_t n = std::strlen(text);
    if (n > limit) n = limit;
    std::memcpy(out, text, n);
    out[n] = '\0';
}
