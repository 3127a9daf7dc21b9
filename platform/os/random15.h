#pragma once
// A 15-bit pseudo-random generator with the statistics of the classic C
// run-time rand(), one per owner instead of global state.
#include <cstdint>

namespace os {

constexpr int kRandom15Max = 32767;

class Random15 {
public:
    explicit Random15(uint32_t seed = 1) : state(seed) {}
    void seed(uint32_t s) { state = s; }
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }

private:
    uint32_t state;
};

} // namespace os
