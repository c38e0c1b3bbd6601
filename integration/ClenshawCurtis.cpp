// The Clenshaw-Curtis points and weights. The weights are the exact integrals of the
// interpolant through the points (C. W. Clenshaw and A. R. Curtis, Numer. Math. 2, 1960),
// by the explicit cosine sum of P. J. Davis and P. Rabinowitz, Methods of Numerical
// Integration (1984); J. Waldvogel, BIT 46 (2006), gives the same weights by an FFT. The
// sum costs O(n^2), cheap beside the grid's evaluations at the rule's largest count, and
// keeps every weight in 80-bit arithmetic.
#include "integration/ClenshawCurtis.h"

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "formula/Arithmetic.h"

namespace quadint {
namespace {

// The points and weights of the last few counts asked for, kept for the process: a
// program that integrates many times (the Python module, a tolerance run's levels)
// would otherwise spend a quarter of a small run on sines and cosines. Bounded, as any
// count up to the rule's largest may be asked for.
class RuleCache {
  public:
    using Make = std::function<std::vector<long double>(std::uint64_t)>;

    std::vector<long double> Get(std::uint64_t n, const Make& make) {
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = rules_.find(n); found != rules_.end()) return found->second;
        }
        std::vector<long double> rule = make(n);
        const std::lock_guard lock(mutex_);
        if (rules_.emplace(n, rule).second) {
            order_.push_back(n);
            if (order_.size() > kKept) {
                rules_.erase(order_.front());
                order_.pop_front();
            }
        }
        return rule;
    }

  private:
    static constexpr std::size_t kKept = 32;
    std::mutex mutex_;
    std::map<std::uint64_t, std::vector<long double>> rules_;
    std::deque<std::uint64_t> order_;
};

std::vector<long double> ComputePoints(std::uint64_t n) {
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
std::vector<long double> ComputeWeights(std::uint64_t n) {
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

// cos(m pi / n) for m < 2n, through sin as the points are made: exact at 0 and +-1.
std::vector<long double> ComputeCosines(std::uint64_t n) {
    std::vector<long double> cosines(2 * n);
    const long double pi = std::acos(-1.0L);
    for (std::uint64_t m = 0; m < 2 * n; ++m)
        cosines[m] = std::sin(pi * (static_cast<long double>(n) - 2 * static_cast<long double>(m)) /
                              (2 * static_cast<long double>(n)));
    return cosines;
}

}  // namespace

std::vector<long double> ChebyshevCosines(std::uint64_t n) {
    static RuleCache cosines;
    return cosines.Get(n, ComputeCosines);
}

std::vector<long double> ClenshawCurtisPoints(std::uint64_t n) {
    static RuleCache points;
    return points.Get(n, ComputePoints);
}

std::vector<long double> ClenshawCurtisWeights(std::uint64_t n) {
    static RuleCache weights;
    return weights.Get(n, ComputeWeights);
}

}  // namespace quadint
