// The integral over the region B the corners describe, around a rule for one
// quadrilateral (the plain algorithm in tests, the fast path in the programs): a convex
// or degenerate B goes to the rule as it is, a non-convex one as its two triangles, and
// a crossed one is refused before anything is evaluated.
#pragma once

#include <cstdint>
#include <functional>

#include "integration/CellEvidence.h"
#include "integration/Estimate.h"
#include "integration/Integration.h"
#include "integration/Region.h"

namespace quadint {

struct RegionIntegral {
    Region region;
    long double value = 0;
    Levels levels;            // of both triangles together for a non-convex B
    std::uint64_t nodes = 0;  // evaluations made (UINT64_MAX when more)
    CellEvidence cells;       // the cell analysis of the grid, when one ran
};

// The error estimate of the result, with the rounding floor of its sums, backed by the
// cell analysis when there is one.
ErrorEstimate EstimateRegionError(const RegionIntegral& integral);

// One quadrilateral with the caller's counts; it moves the gauge it is given.
using QuadrilateralRule =
    std::function<long double(const Corners& p, const SetGaugeFn& setGauge, Levels* levels)>;

// Raises platform::Exception with CrossedRegionMessage for a crossed B. For a non-convex
// B the two triangles are integrated one after the other on the same counts and their
// values (and levels) added; the gauge runs once from 0 to its end over both, and is
// reset to 0 only after the second.
RegionIntegral IntegrateOverRegion(const Corners& p, std::uint64_t XCount, std::uint64_t YCount,
                                   const SetGaugeFn& setGauge, const QuadrilateralRule& rule);

}  // namespace quadint
