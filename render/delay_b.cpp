#include "render/delay_b.h"

#include <algorithm>

void DelayB::create() {
    index = 0;
    buffer.assign(kDelayBCapacity, 0.0f);
}

void DelayB::clear() {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
}
