// The trapezoid rule's error estimate from its nested levels, and the steps both rules'
// estimates share (EstimateSteps.h).
//
// Richardson-Romberg extrapolation: the composite trapezoid rule's error on a smooth f
// has an expansion in even powers of h (Euler-Maclaurin), so level differences fall by 4
// (order 2) and the Romberg table's column m removes the h^(2m) term, its differences
// falling by 4^(m+1). References: W. Romberg, "Vereinfachte numerische Integration"
// (1955); P. J. Davis and P. Rabinowitz, Methods of Numerical Integration, 2nd ed.
// (1984); J. N. Lyness and B. W. Ninham, "Numerical quadrature and asymptotic
// expansions", Math. Comp. 21 (1967).
// The rounding floor follows the standard bounds of floating-point summation (N. J.
// Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed., 2002, chapter 4).
//
// The constants were set on the test set of bench/accuracy (six families of integrands,
// four quadrilaterals, counts 16 to 2048), where bench/accuracy/run.py measures how often
// the estimates bound the true error.
#include "integration/Estimate.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "integration/EstimateSteps.h"

namespace quadint {
namespace estimate {
namespace {

// Each term carries the roundings of the mapping, the formula and the Jacobian; a sum of
// N terms in the plain order adds about sqrt(N) more of them (more only for sums built
// to defeat it).
constexpr long double kTermRoundings = 32;
constexpr long double kSumGrowth = 2;

// The finest ratio of level differences counts as 4 (order 2) within this factor.
constexpr long double kSmoothBand = 1.15L;
// A Romberg column's ratio counts as 4^(m+1) within this factor.
constexpr long double kColumnBand = 1.3L;
// The trapezoid value's estimate: its distance to the extrapolated value, widened a
// little for the extrapolation's own error.
constexpr long double kTrapezoidSafety = 1.25L;
// A first extrapolation whose order no column confirmed: its coarser difference, doubled.
constexpr long double kUncheckedColumnSafety = 2;
// A confirmed column's error estimate is its finest difference over (4^(m+1) - 1); eight
// times that covered every case of the test set where the column's ratio still strayed.
constexpr long double kColumnSafety = 8;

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
    const long double growth =
        r.compensated ? 2 : kSumGrowth * std::sqrt(static_cast<long double>(r.terms));
    return kUnitRoundoff * magnitude * (kTermRoundings + growth) + r.evaluation * magnitude;
}

bool RatioNear(long double coarse, long double fine, long double expected, long double band) {
    if (fine == 0) return false;
    const long double ratio = coarse / fine;
    return ratio >= expected / band && ratio <= expected * band;
}

std::string NoLevelsReason(int count) {
    return count < 1 ? "there are no levels"
                     : "a count is odd, so no coarser grid shares the nodes of the finest one";
}

}  // namespace

std::optional<double> Order(long double coarse, long double fine) {
    if (fine == 0 || coarse == 0) return std::nullopt;
    return static_cast<double>(std::log2(std::fabs(coarse / fine)));
}

Start StartEstimate(const Levels& levels, const SumRounding& rounding) {
    Start s;
    s.e.value = levels.value[0];
    s.t = FiniteLevels(levels);
    s.e.levels = static_cast<int>(s.t.size());
    if (s.t.size() < 2) {
        s.e.reason =
            levels.count >= 2 ? "the coarser levels overflowed" : NoLevelsReason(levels.count);
        return s;
    }
    s.floor = RoundingFloor(s.t, rounding);
    s.e.roundingFloor = s.floor;
    s.e.regime = Regime::NotSmooth;
    s.enough = true;
    return s;
}

namespace {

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
    Start start = StartEstimate(levels, rounding);
    if (!start.enough) return start.e;
    ErrorEstimate& e = start.e;
    const std::vector<long double>& t = start.t;
    const long double floor = start.floor;
    const long double d0 = t[0] - t[1];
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

}  // namespace

ErrorEstimate BackedByCells(const Levels& levels, const CellEvidence& cells, bool coarseChecked,
                            const RuleEstimate& estimate) {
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

}  // namespace estimate

ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding) {
    return estimate::TrapezoidEstimate(levels, rounding, true);
}

ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding,
                            const CellEvidence& cells) {
    return estimate::BackedByCells(levels, cells, false, [&](const Levels& l, bool smoothAllowed) {
        return estimate::TrapezoidEstimate(l, rounding, smoothAllowed);
    });
}

std::optional<long double> BestError(const ErrorEstimate& e) {
    return e.extrapolatedError ? e.extrapolatedError : e.error;
}

long double BestValue(const ErrorEstimate& e) {
    return e.extrapolated ? *e.extrapolated : e.value;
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
