// The Clenshaw-Curtis rule, all of it but its grid: on [-1, 1] the n + 1 points
// -cos(k pi / n), k = 0..n, in ascending order, and their weights; the Chebyshev tails
// that judge whether a grid resolves f; the rule's error estimate from its nested values;
// and its estimate line. Its grid over B, which keeps every node's value, is the
// refinement's (integration/refine/).
//
// The points of n / 2 are the even points of n, so halving n gives nested rules, as
// halving a trapezoid count does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "integration/Estimate.h"

namespace quadint {

std::vector<long double> ClenshawCurtisPoints(std::uint64_t n);
std::vector<long double> ClenshawCurtisWeights(std::uint64_t n);
// cos(m pi / n) for m < 2n, which the Chebyshev coefficients of n + 1 points need.
std::vector<long double> ChebyshevCosines(std::uint64_t n);

// The tail of the Chebyshev coefficients a_k of one function on the n + 1 points
// -cos(k pi / n). Even degrees only: an odd T_k integrates to zero, on the rule as on
// [-1, 1]. A smooth function's tail falls geometrically; a kink's falls as k^-2, a
// step's as k^-1.
struct ChebyshevTail {
    std::uint64_t n = 0;     // the degree of the interpolant
    long double scale = 0;   // the largest |value|: what rounding is measured against
    long double middle = 0;  // the largest |a_k|, n/4 < k <= n/2
    long double last = 0;    // the largest |a_k|, 3n/4 < k <= n
};

// The tail of the interpolant through values[k] at -cos(k pi / n), n = values.size() - 1,
// by the cosine transform of each coefficient wanted: about n^2 / 4 operations.
ChebyshevTail ChebyshevTailOf(std::span<const long double> values);

// Nested Clenshaw-Curtis values (value[0] the finest, value[k] the rule with the counts
// halved k times). `value` and `error` then hold the finest Clenshaw-Curtis value and its
// estimate; there is no extrapolation. `tails` are the coefficient tails of the
// finest grid, one for each direction of each quadrilateral integrated (the grid's
// values summed with the rule over the other direction): their errors add up to the
// rule's. Smooth means resolved, every tail falling geometrically (or at rounding), and
// the differences falling fast and steadily: only then the sharp estimate.
ErrorEstimate EstimateClenshawCurtisError(const Levels& levels, const SumRounding& rounding,
                                          std::span<const ChebyshevTail> tails);
// The same backed by the cell analysis: the cells must show that the finest grid
// resolves f (its coarser levels the rule judges itself, by its Chebyshev tails); the
// cells' bound is then the trapezoid rule's at the points' local gaps, a measure, not a
// bound, of what the rule can miss.
ErrorEstimate EstimateClenshawCurtisError(const Levels& levels, const SumRounding& rounding,
                                          std::span<const ChebyshevTail> tails,
                                          const CellEvidence& cells);

// The --estimate line of a Clenshaw-Curtis value on an XCount x YCount grid, e.g.
// "0.746824132812427 ± 1.3E-17 (Clenshaw-Curtis 32 x 32, smooth)"; no extrapolation.
std::string ClenshawCurtisLine(const ErrorEstimate& e, std::uint64_t XCount, std::uint64_t YCount,
                               char decimalSeparator);

}  // namespace quadint
