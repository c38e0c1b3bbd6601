// The coefficients come from the inverse of the Legendre-Vandermonde matrix of the
// Kronrod nodes (V[i][k] = P_k(x_i), made once by Gaussian elimination with partial
// pivoting; the nodes cluster as Gauss nodes do, so V is well conditioned). A quadrature
// of the products would alias the low degrees into the high ones and call a smooth
// function unresolved.
#include "integration/adaptive/KronrodInterpolant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quadint::adaptive {
namespace {

constexpr std::size_t kN = kKronrodPoints;
constexpr std::size_t kDegree = kN - 1;
constexpr long double kResolvedShare = 0.01L;
// Coefficients within this many unit roundoffs of the values' scale are rounding.
constexpr long double kCoefficientNoise = 4096 * 0x1p-64L;

using Matrix = std::array<std::array<long double, kN>, kN>;

// inverse[k][i]: the coefficient a_k = sum_i inverse[k][i] values[i].
Matrix MakeInverse() {
    Matrix v{}, inverse{};
    for (std::size_t i = 0; i < kN; ++i) {
        const long double x = kGaussKronrod.node[i];
        long double p0 = 1, p1 = x;
        v[i][0] = p0;
        v[i][1] = p1;
        for (std::size_t k = 2; k < kN; ++k) {
            const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
            v[i][k] = p2;
            p0 = p1;
            p1 = p2;
        }
        inverse[i][i] = 1;
    }
    // Solves V A = I for A (= V^-1), row operations on both.
    for (std::size_t c = 0; c < kN; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < kN; ++r)
            if (std::fabs(v[r][c]) > std::fabs(v[pivot][c])) pivot = r;
        std::swap(v[c], v[pivot]);
        std::swap(inverse[c], inverse[pivot]);
        for (std::size_t r = 0; r < kN; ++r) {
            if (r == c) continue;
            const long double f = v[r][c] / v[c][c];
            for (std::size_t k = 0; k < kN; ++k) {
                v[r][k] -= f * v[c][k];
                inverse[r][k] -= f * inverse[c][k];
            }
        }
    }
    for (std::size_t r = 0; r < kN; ++r)
        for (std::size_t k = 0; k < kN; ++k) inverse[r][k] /= v[r][r];
    return inverse;
}

const Matrix& Inverse() {
    static const Matrix inverse = MakeInverse();
    return inverse;
}

// The interpolant's value at the ends as weights of the values: sum_k (+-1)^k a_k.
std::array<std::array<long double, kN>, 2> MakeEndWeights() {
    const Matrix& inverse = Inverse();
    std::array<std::array<long double, kN>, 2> w{};
    for (std::size_t i = 0; i < kN; ++i)
        for (std::size_t k = 0; k < kN; ++k) {
            w[0][i] += (k % 2 ? -1 : 1) * inverse[k][i];
            w[1][i] += inverse[k][i];
        }
    return w;
}

}  // namespace

long double InterpolantAtEnd(std::span<const long double, kKronrodPoints> values, std::size_t end) {
    static const std::array<std::array<long double, kN>, 2> weights = MakeEndWeights();
    long double v = 0;
    for (std::size_t i = 0; i < kN; ++i) v += weights[end][i] * values[i];
    return v;
}

bool LegendreTail::Resolved() const {
    return last <= kCoefficientNoise * scale || last <= kResolvedShare * middle;
}

LegendreTail LegendreTailOf(std::span<const long double, kKronrodPoints> values) {
    const Matrix& inverse = Inverse();
    LegendreTail t;
    for (long double v : values) t.scale = std::max(t.scale, std::fabs(v));
    auto coefficient = [&](std::size_t k) {
        long double a = 0;
        for (std::size_t i = 0; i < kN; ++i) a += inverse[k][i] * values[i];
        return std::fabs(a);
    };
    for (std::size_t k = kDegree / 4 + 1; k <= kDegree / 2; ++k)
        if (k % 2 == 0) t.middle = std::max(t.middle, coefficient(k));
    for (std::size_t k = 3 * kDegree / 4 + 1; k <= kDegree; ++k)
        if (k % 2 == 0) t.last = std::max(t.last, coefficient(k));
    return t;
}

}  // namespace quadint::adaptive
