#pragma once
// Weighted least squares of complex equations in real unknowns: each
// equation says sum_j row[j] x[j] = target. Gathered into the normal
// equations and solved by elimination with partial pivoting, without
// allocation (rate changes may reach the fits from the render).
#include <cmath>
#include <complex>
#include <utility>

template <int kMaxUnknowns>
class LeastSquares {
public:
    explicit LeastSquares(int unknowns) : n(unknowns) {}

    void add(const std::complex<double>* row, std::complex<double> target, double weight) {
        for (int i = 0; i < n; ++i) {
            rhs[i] += weight * (std::conj(row[i]) * target).real();
            for (int j = 0; j < n; ++j) m[i][j] += weight * (std::conj(row[i]) * row[j]).real();
        }
    }

    // The unknowns into x; false when the equations leave them undetermined
    // or not finite.
    bool solve(double* x) {
        for (int c = 0; c < n; ++c) {
            int pivot = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
            if (!(std::fabs(m[pivot][c]) > kSingular)) return false;
            if (pivot != c) {
                for (int k = 0; k < n; ++k) std::swap(m[c][k], m[pivot][k]);
                std::swap(rhs[c], rhs[pivot]);
            }
            for (int r = c + 1; r < n; ++r) {
                const double factor = m[r][c] / m[c][c];
                for (int k = c; k < n; ++k) m[r][k] -= factor * m[c][k];
                rhs[r] -= factor * rhs[c];
            }
        }
        for (int c = n - 1; c >= 0; --c) {
            double sum = rhs[c];
            for (int k = c + 1; k < n; ++k) sum -= m[c][k] * x[k];
            x[c] = sum / m[c][c];
            if (!std::isfinite(x[c])) return false;
        }
        return true;
    }

private:
    static constexpr double kSingular = 1e-300;
    int n;
    double m[kMaxUnknowns][kMaxUnknowns] = {};
    double rhs[kMaxUnknowns] = {};
};
