// The Clenshaw-Curtis rule's error estimate from its nested values, and its line.
//
// Two tests together: the differences of the nested values (the rule converges
// geometrically on an f analytic near B, so the finest error is about d0 x q for a
// steady ratio q = d0 / d1), and the decay of the Chebyshev coefficients of the values
// summed over the other direction, which says whether the grid resolves f at all: the
// coefficients of an analytic function fall geometrically, a kink's as k^-2, a step's as
// k^-1, and the rule's error is about the size of the first coefficients it cannot see.
// References: C. W. Clenshaw and A. R. Curtis, "A method for numerical integration on an
// automatic computer", Numer. Math. 2 (1960); L. N. Trefethen, "Is Gauss quadrature
// better than Clenshaw-Curtis?", SIAM Review 50 (2008), and Approximation Theory and
// Approximation Practice (2013), chapters 7-8 and 19 (coefficient decay, the rule's
// error); a related test of where a series reaches rounding: J. L. Aurentz and L. N.
// Trefethen, "Chopping a Chebyshev series", ACM TOMS 43 (2017).
//
// The constants were set on the test set of bench/accuracy, as Estimate.cpp's were.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "integration/ClenshawCurtis.h"
#include "integration/EstimateSteps.h"
#include "integration/EstimateText.h"
#include "platform/Conversions.h"

namespace quadint {
namespace {

using estimate::kCautiousSafety;
using estimate::kNoiseFloors;
using estimate::kTwoLevelSafety;
using estimate::kUnitRoundoff;
using estimate::Order;
using estimate::Start;
using estimate::StartEstimate;

// Clenshaw-Curtis: the finest ratio of differences q = d0 / d1 must be at most
// kSteadyRatio, and not kSlowdown times the ratio before it; kFastRatio or less is the
// smooth regime.
constexpr long double kSteadyRatio = 0.5L;
constexpr long double kSlowdown = 2;
constexpr long double kFastRatio = 0.125L;
constexpr long double kGeometricSafety = 4;
// A tail is resolved when its last block is at most this share of its middle block:
// geometric decay. A kink's coefficients fall by about 9 from the one to the other, a
// step's by about 3 (measured: never below 1/18 on the test set).
constexpr long double kResolvedShare = 0.01L;
// Coefficients within this many unit roundoffs of the values' scale are rounding.
constexpr long double kCoefficientNoise = 4096;
// Fewer points than this cannot show how the coefficients fall.
constexpr std::uint64_t kMinTailDegree = 8;
// Not resolved: the rule's error is about the size of a_2n for each direction, which
// falls no faster than a power of n; the last block bounded it by 1.5 on the test set.
constexpr long double kTailSafety = 4;
// Resolved: the tail continued geometrically, last x (last / middle), bounded the error
// by 3.2 on the test set where the differences alone missed it (decay that speeds up).
constexpr long double kGeometricTailSafety = 4;

}  // namespace

ChebyshevTail ChebyshevTailOf(std::span<const long double> values) {
    ChebyshevTail tail;
    if (values.empty()) return tail;
    const std::uint64_t n = values.size() - 1;
    tail.n = n;
    for (long double v : values) tail.scale = std::max(tail.scale, std::fabs(v));
    if (n < 2) return tail;
    const std::vector<long double> cosines = ChebyshevCosines(n);
    // a_k = 2/n (v_0 / 2 + sum v_i cos(k i pi / n) + v_n / 2) for even k (halved at k = n),
    // up to the sign (-1)^k that the ascending points give, which is 1.
    const auto coefficient = [&](std::uint64_t k) {
        long double sum = (values[0] + values[n]) / 2;
        std::uint64_t index = 0;
        for (std::uint64_t i = 1; i < n; ++i) {
            index += k;
            if (index >= 2 * n) index -= 2 * n;
            sum += values[i] * cosines[index];
        }
        const long double a = 2 * sum / static_cast<long double>(n);
        return std::fabs(k == n ? a / 2 : a);
    };
    const auto largest = [&](std::uint64_t from, std::uint64_t to) {  // even k, from < k <= to
        long double m = 0;
        for (std::uint64_t k = from + 1 + (from + 1) % 2; k <= to; k += 2)
            m = std::max(m, coefficient(k));
        return m;
    };
    tail.middle = largest(n / 4, n / 2);
    tail.last = largest(3 * n / 4, n);
    return tail;
}

namespace {

bool TailAtRounding(const ChebyshevTail& t) {
    return t.last <= kCoefficientNoise * kUnitRoundoff * t.scale;
}

bool TailResolved(const ChebyshevTail& t) {
    return t.n >= kMinTailDegree && (TailAtRounding(t) || t.last <= kResolvedShare * t.middle);
}

ErrorEstimate ClenshawCurtisEstimate(const Levels& levels, const SumRounding& rounding,
                                     std::span<const ChebyshevTail> tails, bool smoothAllowed) {
    Start start = StartEstimate(levels, rounding);
    if (!start.enough) return start.e;
    ErrorEstimate& e = start.e;
    const std::vector<long double>& t = start.t;
    const long double floor = start.floor;

    // The errors of the directions add up; so do the tails' measures of them.
    bool resolved = !tails.empty();
    bool judged = !tails.empty();
    long double tailError = 0, geometricTail = 0;
    for (const ChebyshevTail& tail : tails) {
        judged = judged && tail.n >= kMinTailDegree;
        resolved = resolved && TailResolved(tail);
        tailError += tail.last;
        geometricTail +=
            tail.middle > tail.last ? tail.last * (tail.last / tail.middle) : tail.last;
    }
    const long double cautiousFloor = kTailSafety * tailError;

    const long double d0 = std::fabs(t[0] - t[1]);
    if (t.size() == 2) {
        e.error = std::max(kTwoLevelSafety * d0, cautiousFloor) + floor;
        e.reason = "two levels only: no rate of convergence can be observed";
        return e;
    }
    const long double d1 = std::fabs(t[1] - t[2]);
    e.observedOrder = Order(d1, d0);
    // Only a resolved integrand earns the sharp estimate: a kink or a step makes the
    // differences jump as the points move across it, and now and then they fall fast.
    if (resolved && smoothAllowed) {
        const long double sharpFloor = kGeometricTailSafety * geometricTail;
        if (d0 <= kNoiseFloors * floor && d1 <= kNoiseFloors * floor) {
            e.regime = Regime::Smooth;
            e.reason = "the levels agree to rounding";
            e.error = std::max(kNoiseFloors * floor, sharpFloor) + floor;
            return e;
        }
        // Converging steadily: the finest step at least halved the difference, and
        // (with a fourth level) not by less than half as much as the step before. The
        // next step then shrinks it at least as much again, so the finest value's error
        // is about d0 x q.
        const long double q = d0 / d1;
        bool steady = q <= kSteadyRatio;
        if (steady && t.size() >= 4) {
            const long double d2 = std::fabs(t[2] - t[3]);
            steady = d1 * 2 <= d2 && q <= kSlowdown * (d1 / d2);
        }
        if (steady && q <= kFastRatio) {
            e.regime = Regime::Smooth;
            e.error = std::max({kGeometricSafety * d0 * q, sharpFloor, floor}) + floor;
            return e;
        }
    }
    long double spread = d0;
    long double scale = 2;
    for (std::size_t k = 1; k + 1 < t.size() && k <= 2; ++k, scale *= 2)
        spread = std::max(spread, std::fabs(t[k] - t[k + 1]) / scale);
    e.error = std::max(kCautiousSafety * spread, cautiousFloor) + floor;
    e.reason = resolved ? "the levels do not converge fast and steadily"
               : judged ? "its Chebyshev coefficients do not fall geometrically (a kink, a "
                          "step, or detail not yet resolved)"
                        : "too few points to judge how its Chebyshev coefficients fall";
    return e;
}

}  // namespace

ErrorEstimate EstimateClenshawCurtisError(const Levels& levels, const SumRounding& rounding,
                                          std::span<const ChebyshevTail> tails) {
    return ClenshawCurtisEstimate(levels, rounding, tails, true);
}

ErrorEstimate EstimateClenshawCurtisError(const Levels& levels, const SumRounding& rounding,
                                          std::span<const ChebyshevTail> tails,
                                          const CellEvidence& cells) {
    return estimate::BackedByCells(levels, cells, true, [&](const Levels& l, bool smoothAllowed) {
        return ClenshawCurtisEstimate(l, rounding, tails, smoothAllowed);
    });
}

std::string ClenshawCurtisLine(const ErrorEstimate& e, std::uint64_t XCount, std::uint64_t YCount,
                               char decimalSeparator) {
    std::string line = platform::FloatToStr(e.value, decimalSeparator);
    const std::string warning = WarningText(e.cells, decimalSeparator);
    if (!e.error)
        return line + " (Clenshaw-Curtis), no estimate: " + e.reason +
               (warning.empty() ? "" : "; " + warning);
    line += " \u00b1 " + FormatEstimate(*e.error, decimalSeparator) + " (Clenshaw-Curtis " +
            std::to_string(XCount) + " x " + std::to_string(YCount) + ", " +
            (e.regime == Regime::Smooth ? RegimeName(e.regime) : RoughText(e, decimalSeparator)) +
            ")";
    return warning.empty() ? line : line + "; " + warning;
}

}  // namespace quadint
