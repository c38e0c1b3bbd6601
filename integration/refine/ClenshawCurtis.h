// The Clenshaw-Curtis rule on [-1, 1]: the n + 1 points -cos(k pi / n), k = 0..n, in
// ascending order, and their weights. The points of n / 2 are the even points of n, so
// halving n gives nested rules, as halving a trapezoid count does.
#pragma once

#include <cstdint>
#include <vector>

namespace quadint::refine {

std::vector<long double> ClenshawCurtisPoints(std::uint64_t n);
std::vector<long double> ClenshawCurtisWeights(std::uint64_t n);

}  // namespace quadint::refine
