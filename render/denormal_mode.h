#pragma once
// Denormal numbers flushed to zero (as inputs and as results) for the rest
// of one render once it wakes, the caller's floating-point mode put back
// after it. Tiny tails then cost what loud signals cost; results differ
// only where a value would have been denormal, far below anything audible.
// A render that stays asleep leaves the mode alone.
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define AURIVELLE_HAS_MXCSR 1
#endif

class DenormalsFlushed {
public:
    explicit DenormalsFlushed(bool wanted) : wanted(wanted) {}
    ~DenormalsFlushed() {
#if AURIVELLE_HAS_MXCSR
        if (engaged) _mm_setcsr(saved);
#endif
    }
    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

    void engage() {
#if AURIVELLE_HAS_MXCSR
        if (!wanted || engaged) return;
        saved = _mm_getcsr();
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
        engaged = true;
#endif
    }

private:
    bool wanted;
#if AURIVELLE_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    bool engaged = false;
    unsigned saved = 0;
#endif
};
