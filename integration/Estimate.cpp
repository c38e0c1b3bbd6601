// The error estimates of the nested rules. The constants were set on the test set of
// bench/accuracy (six families of integrands, four quadrilaterals, counts 16 to 2048),
// where bench/accuracy/run.py measures how often the estimates bound the true error.
#include "integration/Estimate.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace quadint {
namespace {

constexpr long double kUnitRoundoff = 0x1p-64L;
// Each term carries the roundings of the mapping, the formula and the Jacobian; a sum of
// N terms in the plain order adds about sqrt(N) more of them (more only for sums built
// to defeat it).
constexpr long double kTermRoundings = 32;
constexpr long double kSumGrowth = 2;
constexpr std::uint64_t kUnknownTerms = 32001ULL * 32001ULL;

// The finest ratio of level differences counts as 4 (order 2) within this factor.
constexpr long double kSmoothBand = 1.15L;
// A Romberg column's ratio counts as 4^(m+1) within this factor.
constexpr long double kColumnBand = 1.3L;
// Differences within this many rounding floors are rounding noise.
constexpr long double kNoiseFloors = 2;
constexpr long double kTrapezoidSafety = 1.25L;
constexpr long double kCautiousSafety = 3;
constexpr long double kTwoLevelSafety = 2;
constexpr long double kUncheckedColumnSafety = 2;
constexpr long double kColumnSafety = 8;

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

// The leading levels that are finite: a coarse level's sum is unchecked and may have
// overflowed, which leaves the estimate without it.
std::vector<long double> FiniteLevels(const Levels& levels) {
    std::vector<long double> t;
    for (std::size_t k = 0; k < LevelIndex(levels.count); ++k) {
        if (!std::isfinite(levels.value[k])) break;
        t.push_back(levels.value[k]);
    }
    return t;
}

long double RoundingFloor(const std::vector<long double>& t, const SumRounding& r) {
    long double magnitude = r.magnitude;
    if (!(magnitude > 0))
        for (long double v : t) magnitude = std::max(magnitude, std::fabs(v));
    const long double terms = static_cast<long double>(r.terms != 0 ? r.terms : kUnknownTerms);
    const long double growth = r.compensated ? 2 : kSumGrowth * std::sqrt(terms);
    return kUnitRoundoff * magnitude * (kTermRoundings + growth);
}

bool RatioNear(long double coarse, long double fine, long double expected, long double band) {
    if (fine == 0) return false;
    const long double ratio = coarse / fine;
    return ratio >= expected / band && ratio <= expected * band;
}

// log2 |coarse / fine|; none when either difference vanished.
std::optional<double> Order(long double coarse, long double fine) {
    if (fine == 0 || coarse == 0) return std::nullopt;
    return static_cast<double>(std::log2(std::fabs(coarse / fine)));
}

std::string NoLevelsReason(int count) {
    return count < 1 ? "there are no levels"
                     : "a count is odd, so no coarser grid shares the nodes of the finest one";
}

// The Romberg table on levels t (finest first): r[m][k] is column m at level k.
std::vector<std::vector<long double>> Romberg(const std::vector<long double>& t) {
    std::vector<std::vector<long double>> r{t};
    long double factor = 4;
    for (std::size_t m = 1; m < t.size(); ++m, factor *= 4) {
        const std::vector<long double>& prev = r.back();
        std::vector<long double> column(prev.size() - 1);
        for (std::size_t k = 0; k < column.size(); ++k)
            column[k] = prev[k] + (prev[k] - prev[k + 1]) / (factor - 1);
        r.push_back(std::move(column));
    }
    return r;
}

// Smooth regime: climbs the Romberg columns while each one converges at its order
// (its two finest differences fall by 4^(m+1)), and gives the highest confirmed column's
// finest value with an estimate from that order. Without a confirmed column the first
// extrapolation is given with a cautious estimate.
void Extrapolate(const std::vector<long double>& t, long double floor, ErrorEstimate& e) {
    const auto r = Romberg(t);
    const std::size_t n = t.size();
    auto diff = [&](std::size_t m, std::size_t k) { return std::fabs(r[m][k] - r[m][k + 1]); };
    std::size_t best = 1;
    bool confirmed = false, atFloor = false;
    long double order = 16;  // 4^(best + 1)
    for (std::size_t m = 1; m + 3 <= n; ++m) {
        const long double e0 = diff(m, 0), e1 = diff(m, 1);
        const long double expected = std::ldexp(1.0L, 2 * static_cast<int>(m) + 2);
        if (e0 <= kNoiseFloors * floor && e1 <= kNoiseFloors * floor) {
            best = m;
            atFloor = true;
            break;
        }
        if (!RatioNear(e1, e0, expected, kColumnBand)) break;
        best = m;
        order = expected;
        confirmed = true;
    }
    long double bound;
    if (atFloor) {
        bound = kNoiseFloors * floor;
    } else if (confirmed) {
        // The column's error is e0 / (4^(m+1) - 1); the coarser difference, scaled by the
        // order, guards an e0 that vanished by chance.
        bound = kColumnSafety * std::max(diff(best, 0), diff(best, 1) / order) / (order - 1);
        // Widened by as much as the next coarser ratio strays from the order: near a kink
        // the finest ratio can fall near 16 by chance, two in a row seldom do, while a
        // smooth f strays only where the coarse grids are not yet asymptotic.
        if (best + 4 <= n && diff(best, 1) > kNoiseFloors * floor &&
            diff(best, 2) > kNoiseFloors * floor) {
            const long double stray = diff(best, 2) / diff(best, 1) / order;
            bound *= std::max(stray, 1 / stray);
        }
    } else if (n >= 4) {
        // Order unknown: the coarser difference whole, with the safety of a guess.
        bound = kUncheckedColumnSafety * std::max(diff(1, 0), diff(1, 1));
    } else {
        bound = kUncheckedColumnSafety * diff(1, 0);
    }
    e.extrapolated = r[best][0];
    e.extrapolatedError = bound + floor;
    e.extrapolationSteps = static_cast<int>(best);
    e.error = kTrapezoidSafety * std::fabs(t[0] - r[best][0]) + *e.extrapolatedError;
}

ErrorEstimate TrapezoidEstimate(const Levels& levels, const SumRounding& rounding,
                                bool smoothAllowed) {
    ErrorEstimate e;
    e.trapezoid = levels.value[0];
    const std::vector<long double> t = FiniteLevels(levels);
    e.levels = static_cast<int>(t.size());
    if (t.size() < 2) {
        e.reason =
            levels.count >= 2 ? "the coarser levels overflowed" : NoLevelsReason(levels.count);
        return e;
    }
    const long double floor = RoundingFloor(t, rounding);
    e.roundingFloor = floor;
    const long double d0 = t[0] - t[1];
    e.regime = Regime::NotSmooth;
    if (t.size() == 2) {
        e.error = kTwoLevelSafety * std::fabs(d0) + floor;
        e.reason =
            "two levels only, too few to see the order of convergence: counts "
            "divisible by 4, e.g. 16 x 16, give more levels";
        return e;
    }
    const long double d1 = t[1] - t[2];
    e.observedOrder = Order(d1, d0);
    const bool noise =
        std::fabs(d0) <= kNoiseFloors * floor && std::fabs(d1) <= kNoiseFloors * floor;
    // Order 4 twice in a row: the h^2 term of the expansion vanishes (as for
    // exp(x) cos(y) on a square, where the two factors' h^2 terms cancel); the Romberg
    // table handles it as it stands, its first column confirming order 4.
    const bool orderFour = t.size() >= 4 && RatioNear(d1, d0, 16, kSmoothBand) &&
                           RatioNear(t[2] - t[3], d1, 16, kSmoothBand);
    if (smoothAllowed && (noise || orderFour || RatioNear(d1, d0, 4, kSmoothBand))) {
        e.regime = Regime::Smooth;
        if (noise) e.reason = "the levels agree to rounding";
        if (orderFour) e.reason = "the h^2 term vanishes: order 4 observed";
        Extrapolate(t, floor, e);
        return e;
    }
    // Cautious: as if the error fell only as h, and not even that from one level to the
    // next (a step between nodes moves on each level), so that the finest differences
    // might have vanished by chance.
    long double spread = std::fabs(d0);
    long double scale = 1;
    for (std::size_t k = 1; k + 1 < t.size() && k <= 3; ++k, scale *= 2)
        spread = std::max(spread, std::fabs(t[k] - t[k + 1]) / scale);
    e.error = kCautiousSafety * spread + floor;
    e.reason = "the levels do not converge as h^2";
    return e;
}

}  // namespace

ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding) {
    return TrapezoidEstimate(levels, rounding, true);
}

ChebyshevTail ChebyshevTailOf(std::span<const long double> values) {
    ChebyshevTail tail;
    if (values.empty()) return tail;
    const std::uint64_t n = values.size() - 1;
    tail.n = n;
    for (long double v : values) tail.scale = std::max(tail.scale, std::fabs(v));
    if (n < 2) return tail;
    // cos(m pi / n) for m < 2n, through sin as the points are made: exact at 0 and +-1.
    std::vector<long double> cosines(2 * n);
    const long double pi = std::acos(-1.0L);
    for (std::uint64_t m = 0; m < 2 * n; ++m)
        cosines[m] = std::sin(pi * (static_cast<long double>(n) - 2 * static_cast<long double>(m)) /
                              (2 * static_cast<long double>(n)));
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

}  // namespace

namespace {

ErrorEstimate ClenshawCurtisEstimate(const Levels& levels, const SumRounding& rounding,
                                     std::span<const ChebyshevTail> tails, bool smoothAllowed) {
    ErrorEstimate e;
    e.trapezoid = levels.value[0];
    const std::vector<long double> t = FiniteLevels(levels);
    e.levels = static_cast<int>(t.size());
    if (t.size() < 2) {
        e.reason =
            levels.count >= 2 ? "the coarser levels overflowed" : NoLevelsReason(levels.count);
        return e;
    }
    const long double floor = RoundingFloor(t, rounding);
    e.roundingFloor = floor;
    e.regime = Regime::NotSmooth;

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

namespace {

// The cells that do not resolve f at the coarsest level used may add at most this share
// of the estimate; so may non-smooth cells before the smooth regime is given up.
constexpr long double kUnresolvedShare = 0.25L;
// What the unresolved cells can add, times this, joins the estimate (it can move the
// finest value and, through the differences, the estimate itself).
constexpr long double kUnresolvedWeight = 2;

Levels Truncated(const Levels& levels, int count) {
    Levels t = levels;
    t.count = std::min(levels.count, count);
    return t;
}

void Widen(ErrorEstimate& e, long double by) {
    if (e.error) *e.error += by;
    if (e.extrapolatedError) *e.extrapolatedError += by;
}

// The estimate(levels, smoothAllowed) of a rule, backed by the cells as EstimateError
// with CellEvidence says. With `coarseChecked` the rule judges its resolution itself
// (the Clenshaw-Curtis tails of its finest grid, whose polynomial accuracy no local
// sampling test measures): the cells back its finest grid, and it keeps every level.
template <class Estimate>
ErrorEstimate Backed(const Levels& levels, const CellEvidence& cells, bool coarseChecked,
                     Estimate estimate) {
    ErrorEstimate full = estimate(levels, true);
    if (!cells.checked) return full;
    CellVerdict v;
    v.checked = true;
    v.warning = cells.warning;
    v.warningWhere = cells.warningWhere;
    v.inputRounding = cells.inputRounding;
    v.bound = cells.bound;
    const auto unresolved = [&](int level) {
        return level < static_cast<int>(cells.levels.size())
                   ? cells.levels[static_cast<std::size_t>(level)].unresolved
                   : kNoBound;
    };
    const auto mark = [&](int level) {
        if (level >= static_cast<int>(cells.levels.size())) return;
        const CellEvidence::Level& l = cells.levels[static_cast<std::size_t>(level)];
        v.unresolvedWhere = l.where;
        v.unresolvedSpans = l.spans;
        v.unresolvedSpanCount = l.spanCount;
        v.nodesPerPeriod = l.nodesPerPeriod;
    };
    if (!full.error || full.levels < 2) {  // no estimate from the levels
        v.resolved = unresolved(0) == 0;
        v.levelsBacked = v.resolved ? 1 : 0;
        if (!v.resolved) mark(0);
        full.cells = v;
        return full;
    }

    const bool rough = cells.notSmoothKind != CellIssue::None &&
                       cells.notSmooth > kUnresolvedShare * *BestError(full);
    v.notSmooth = cells.notSmoothKind;
    v.notSmoothWhere = cells.notSmoothWhere;
    // The coarsest level `last` whose unresolved cells can add at most a share of the
    // estimate from the levels down to it; a rule that judges its coarser levels itself
    // keeps them all, the cells backing its finest grid.
    for (int last = coarseChecked ? 0 : full.levels - 1; last >= (coarseChecked ? 0 : 1); --last) {
        ErrorEstimate e = estimate(coarseChecked ? levels : Truncated(levels, last + 1), !rough);
        const long double u = unresolved(last);
        if (!e.error || !(u <= kUnresolvedShare * *BestError(e))) continue;
        Widen(e, kUnresolvedWeight * u + cells.notSmooth + cells.inputRounding);
        v.levelsBacked = coarseChecked ? e.levels : last + 1;
        if (u > 0) mark(last);
        e.cells = v;
        return e;
    }

    // The grid does not resolve f: the levels' differences say nothing to trust, and
    // the estimate is the cells' bound on the finest value's error (or, where f has no
    // finite bound, the most cautious reading of the levels).
    ErrorEstimate e = estimate(levels, false);
    v.resolved = false;
    mark(unresolved(0) > 0 ? 0 : 1);
    e.regime = Regime::NotSmooth;
    e.extrapolated.reset();
    e.extrapolatedError.reset();
    e.extrapolationSteps = 0;
    e.error = (std::isfinite(cells.bound) ? cells.bound + e.roundingFloor
                                          : e.error.value_or(0) + cells.notSmooth) +
              cells.inputRounding;
    e.cells = v;
    return e;
}

}  // namespace

ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding,
                            const CellEvidence& cells) {
    return Backed(levels, cells, false, [&](const Levels& l, bool smoothAllowed) {
        return TrapezoidEstimate(l, rounding, smoothAllowed);
    });
}

ErrorEstimate EstimateClenshawCurtisError(const Levels& levels, const SumRounding& rounding,
                                          std::span<const ChebyshevTail> tails,
                                          const CellEvidence& cells) {
    return Backed(levels, cells, true, [&](const Levels& l, bool smoothAllowed) {
        return ClenshawCurtisEstimate(l, rounding, tails, smoothAllowed);
    });
}

std::optional<long double> BestError(const ErrorEstimate& e) {
    return e.extrapolatedError ? e.extrapolatedError : e.error;
}

long double BestValue(const ErrorEstimate& e) {
    return e.extrapolated ? *e.extrapolated : e.trapezoid;
}

const char* RegimeName(Regime regime) {
    switch (regime) {
        case Regime::Smooth:
            return "smooth";
        case Regime::NotSmooth:
            return "not smooth or not resolved";
        case Regime::None:
            return "none";
    }
    return "none";
}

}  // namespace quadint
