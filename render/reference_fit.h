#pragma once
// A fixed filter of the chain answering at a rate above 44.1 kHz as it does
// at 44.1 kHz, up to the top of that band. A design formula keeps a corner
// where it is at every rate, but at 44.1 kHz the top octave is also shaped
// by the half rate itself (a bilinear design's zeros sit at 22.05 kHz),
// which no formula carries to another rate. There the filter is a fit of
// the same order to its 44.1 kHz response, made once per rate.
#include <complex>

constexpr int kMaxFitOrder = 4;
constexpr double kFitReferenceRate = 44100.0;
constexpr int kFitPoints = 160;
constexpr double kFitLowestHz = 20.0;
constexpr double kFitTopHz = 19000.0;

// Poles and zeros in the transposed direct form, in doubles: the fitted
// poles sit close to 1 at high rates.
struct FittedFilter {
    int order = 0;  // 0: no fit; the filter's own design runs
    double b[kMaxFitOrder + 1] = {};
    double a[kMaxFitOrder + 1] = {};  // a[0] is 1
    double state[kMaxFitOrder] = {};

    bool active() const { return order > 0; }
    // Only while active.
    void clearStates() {
        for (double& s : state) s = 0.0;
    }
    double process(double x) {
        const double y = b[0] * x + state[0];
        for (int i = 1; i < order; ++i) state[i - 1] = state[i] + b[i] * x - a[i] * y;
        state[order - 1] = b[order] * x - a[order] * y;
        return y;
    }
    std::complex<double> response(double hz, double rate) const;
};

// The 44.1 kHz response on the fit's frequencies, evenly spread from
// kFitLowestHz to kFitTopHz.
struct ReferenceGrid {
    double hz[kFitPoints];
    std::complex<double> response[kFitPoints];
};

double referenceGridHz(int point);

template <typename Response>
ReferenceGrid sampledReference(Response response) {
    ReferenceGrid g;
    for (int k = 0; k < kFitPoints; ++k) {
        g.hz[k] = referenceGridHz(k);
        g.response[k] = response(g.hz[k]);
    }
    return g;
}

// Fits poles and zeros at `rate` to the grid: `order` of each, or fewer
// when that many give no stable fit (just above 44.1 kHz a fourth-order fit
// of a band-pass can place a pole outside). Leaves `f` without a fit at
// 44.1 kHz and below (the design runs), or when no stable fit comes within
// kFitToleranceDb of the reference up to 16 kHz. No allocation: a rate
// change may reach it from the render.
bool fitReferenceResponse(FittedFilter& f, int order, double rate, const ReferenceGrid& reference);
