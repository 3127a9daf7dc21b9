#pragma once
#include <cstddef>
#include <cstring>

// Copies at most `limit` characters and always terminates. Reads no further
// than `limit`, so a fixed field without a terminator (a restored bank may
// hold one) is safe to copy.
inline void copyText(char* out, const char* text, size_t limit) {
    size_t n = strnlen(text, limit);
    if (n > limit) n = limit;
    std::memcpy(out, text, n);
    out[n] = '\0';
}
