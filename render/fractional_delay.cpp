/*
 * Sets up and empties the delay line that setDelay and push work on.
 */
#include "render/fractional_delay.h"

#include <algorithm>

bool FractionalDelay::create(int capacity, float initialDelay) {
    if (capacity < 1) return false;
    // The extra slot lets a read trail the write by the full capacity.
    size = capacity + 1;
    buffer.assign(static_cast<size_t>(size), kDelayFill);
    output = 0.0f;
    writeIndex = 0;
    readIndex = 0;
    frac = 0.0f;
    oneMinusFrac = 1.0f;
    delay = 0.0f;
    setDelay(initialDelay);
    return true;
}

void FractionalDelay::clear() {
    std::fill(buffer.begin(), buffer.end(), kDelayFill);
    output = 0.0f;
}
