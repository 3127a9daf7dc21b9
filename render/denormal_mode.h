#pragma once
// Denormal numbers flushed to zero (as inputs and as results) for the span
// of one render, the caller's floating-point mode put back after it. Tiny
// tails then cost what loud signals cost; results differ only where a value
// would have been denormal, far below anything audible.
#include <atomic>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define AURIVELLE_HAS_MXCSR 1
#endif

class DenormalsFlushed {
public:
    explicit DenormalsFlushed(bool on) {
#if AURIVELLE_HAS_MXCSR
        saved = _mm_getcsr();
        if (on) _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
#else
        (void)on;
#endif
    }
    ~DenormalsFlushed() {
#if AURIVELLE_HAS_MXCSR
        _mm_setcsr(saved);
#endif
    }
    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

private:
#if AURIVELLE_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved = 0;
#endif
};
