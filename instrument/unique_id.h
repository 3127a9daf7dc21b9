#pragma once
// The instrument's unique ID: hosts file its programs under it, and its bank
// and program files carry it as their fxID.
#include <cstdint>

constexpr int32_t fourCharId(char a, char b, char c, char d) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kUniqueId = fourCharId('k', 'z', 'w', 'a');
