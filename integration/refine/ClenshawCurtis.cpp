#include "integration/refine/ClenshawCurtis.h"

#include <cmath>

#include "formula/Arithmetic.h"

namespace quadint::refine {

std::vector<long double> ClenshawCurtisPoints(std::uint64_t n) {
    std::vector<long double> x(n + 1);
    // sin keeps the points symmetric and exact at 0: -cos(k pi / n) = sin((2k - n) pi / 2n).
    for (std::uint64_t k = 0; k <= n; ++k)
        x[k] = std::sin(Valfxy::arith::kPi *
                        (2 * static_cast<long double>(k) - static_cast<long double>(n)) /
                        (2 * static_cast<long double>(n)));
    return x;
}

// w_k = c_k / n (1 - sum_{j=1}^{n/2} b_j / (4 j^2 - 1) cos(2 j k pi / n)), c_k = 1 at the
// ends and 2 between, b_j = 1 for j = n / 2 and 2 below.
std::vector<long double> ClenshawCurtisWeights(std::uint64_t n) {
    std::vector<long double> cosines(n);  // cos(2 pi m / n)
    for (std::uint64_t m = 0; m < n; ++m)
        cosines[m] = std::cos(2 * Valfxy::arith::kPi * static_cast<long double>(m) /
                              static_cast<long double>(n));
    std::vector<long double> w(n + 1);
    for (std::uint64_t k = 0; k <= n / 2; ++k) {
        long double s = 0;
        for (std::uint64_t j = 1; j <= n / 2; ++j) {
            const long double b = 2 * j == n ? 1 : 2;
            const long double jj = static_cast<long double>(j);
            s += b / (4 * jj * jj - 1) * cosines[(j * k) % n];
        }
        const long double c = k == 0 || k == n ? 1 : 2;
        w[k] = w[n - k] = c / static_cast<long double>(n) * (1 - s);
    }
    return w;
}

}  // namespace quadint::refine
