// The steps the rules' error estimates share (Estimate.cpp for the trapezoid rule,
// ClenshawCurtisEstimate.cpp for Clenshaw-Curtis): the finite levels, the rounding floor,
// the start of every estimate, and the backing by the cell analysis.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "integration/Estimate.h"

namespace quadint::estimate {

inline constexpr long double kUnitRoundoff = 0x1p-64L;
// Differences within this many rounding floors are rounding noise.
inline constexpr long double kNoiseFloors = 2;
// Two levels show no rate: the finest difference, doubled, is all there is to go on.
inline constexpr long double kTwoLevelSafety = 2;
// The cautious estimate's factor on the spread of the differences: a step between nodes
// moves on each level, so the finest differences may have vanished by chance.
inline constexpr long double kCautiousSafety = 3;

// What every estimate starts from: the finest value, the leading finite levels t and the
// rounding floor. `enough` is false, with the reason given, when fewer than two levels
// are finite (an odd count, or coarser sums that overflowed): there is no estimate.
struct Start {
    ErrorEstimate e;  // value, levels, roundingFloor set; regime NotSmooth when enough
    std::vector<long double> t;
    long double floor = 0;
    bool enough = false;
};
Start StartEstimate(const Levels& levels, const SumRounding& rounding);

// log2 |coarse / fine|; none when either difference vanished.
std::optional<double> Order(long double coarse, long double fine);

// A rule's estimate of the levels, smooth regime allowed or not.
using RuleEstimate = std::function<ErrorEstimate(const Levels& levels, bool smoothAllowed)>;

// The rule's estimate backed by the cells, as EstimateError with CellEvidence says. With
// `coarseChecked` the rule judges its resolution itself (the Clenshaw-Curtis tails of
// its finest grid, whose polynomial accuracy no local sampling test measures): the cells
// back its finest grid, and it keeps every level.
ErrorEstimate BackedByCells(const Levels& levels, const CellEvidence& cells, bool coarseChecked,
                            const RuleEstimate& estimate);

}  // namespace quadint::estimate
