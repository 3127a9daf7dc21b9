#include "render/reference_fit.h"

#include <cmath>

#include "render/least_squares.h"

namespace {

constexpr int kUnknowns = 2 * kMaxFitOrder + 1;
// Passes of the fit, each weighting the equation error by the last pass's
// denominator so that the error comes to the response's own (the
// Steiglitz-McBride iteration); a dozen settle these low orders.
constexpr int kFitPasses = 12;
constexpr double kFitToleranceDb = 1.0;
constexpr double kCheckedTopHz = 16000.0;
// Far under the band's loudest, a reference's error is not heard.
constexpr double kCheckedFloor = 1e-3;
constexpr double kTwoPi = 6.283185307179586;

// Every root of 1 + a1/z + ... + an/z^n inside the unit circle (the
// Schur-Cohn step-down).
bool stable(const double* a, int order) {
    double p[kMaxFitOrder + 1];
    for (int i = 0; i <= order; ++i) p[i] = a[i];
    for (int m = order; m >= 1; --m) {
        const double k = p[m];
        if (!(std::fabs(k) < 1.0)) return false;
        double next[kMaxFitOrder + 1];
        for (int i = 0; i < m; ++i) next[i] = (p[i] - k * p[m - i]) / (1.0 - k * k);
        for (int i = 0; i < m; ++i) p[i] = next[i];
    }
    return true;
}

std::complex<double> polynomialAt(const double* c, int order, std::complex<double> zInverse) {
    std::complex<double> sum = 0.0, power = 1.0;
    for (int i = 0; i <= order; ++i, power *= zInverse) sum += c[i] * power;
    return sum;
}

// One weighted least-squares pass: B(z) - H A(z) = 0 on the grid, each
// point weighted by 1 / |A_last(z)|.
bool fitPass(FittedFilter& f, const ReferenceGrid& g, double rate) {
    LeastSquares<kUnknowns> fit(2 * f.order + 1);
    for (int k = 0; k < kFitPoints; ++k) {
        const std::complex<double> zInverse = std::polar(1.0, -kTwoPi * g.hz[k] / rate);
        const double weight = 1.0 / std::abs(polynomialAt(f.a, f.order, zInverse));
        const std::complex<double> h = g.response[k];
        std::complex<double> row[kUnknowns];
        std::complex<double> power = 1.0;
        for (int i = 0; i <= f.order; ++i, power *= zInverse) row[i] = power;
        power = h * zInverse;
        for (int i = 1; i <= f.order; ++i, power *= zInverse) row[f.order + i] = -power;
        fit.add(row, h, weight * weight);
    }
    double x[kUnknowns];
    if (!fit.solve(x)) return false;
    for (int i = 0; i <= f.order; ++i) f.b[i] = x[i];
    for (int i = 1; i <= f.order; ++i) f.a[i] = x[f.order + i];
    return true;
}

bool withinTolerance(const FittedFilter& f, const ReferenceGrid& g, double rate) {
    const double ratio = std::pow(10.0, kFitToleranceDb / 20.0);
    for (int k = 0; k < kFitPoints && g.hz[k] <= kCheckedTopHz; ++k) {
        const double want = std::abs(g.response[k]);
        if (want < kCheckedFloor) continue;
        const double got = std::abs(f.response(g.hz[k], rate));
        if (!(got < want * ratio && got > want / ratio)) return false;
    }
    return true;
}

}  // namespace

std::complex<double> FittedFilter::response(double hz, double rate) const {
    const std::complex<double> zInverse = std::polar(1.0, -kTwoPi * hz / rate);
    return polynomialAt(b, order, zInverse) / polynomialAt(a, order, zInverse);
}

double referenceGridHz(int point) {
    return kFitLowestHz + (kFitTopHz - kFitLowestHz) * point / (kFitPoints - 1);
}

bool fitReferenceResponse(FittedFilter& f, int order, double rate, const ReferenceGrid& reference) {
    f = FittedFilter{};
    if (!(rate > kFitReferenceRate) || !std::isfinite(rate) || order > kMaxFitOrder) return false;
    for (int tried = order; tried >= 1; --tried) {
        FittedFilter fit;
        fit.order = tried;
        fit.a[0] = 1.0;
        bool solved = true;
        for (int pass = 0; pass < kFitPasses && solved; ++pass) solved = fitPass(fit, reference, rate);
        if (solved && stable(fit.a, tried) && withinTolerance(fit, reference, rate)) {
            f = fit;
            return true;
        }
    }
    return false;
}
