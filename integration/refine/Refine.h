// The runs that choose their own grid. A tolerance run starts from the given counts,
// doubles both counts (evaluating only the new nodes) and stops when the estimate of
// the best value is at most max(relative x |value|, absolute), or when the next grid
// would pass the node budget. Each grid's estimate is backed by the cell analysis
// (integration/cells/): the levels it uses must resolve f, kinks and steps count, and
// the input's rounding too, so that aliasing or a peak the nodes miss cannot pass for
// convergence; a place where the integral may not exist, found on two grids in a row,
// ends the run. The Clenshaw-Curtis rule works on the same mapped square
// with the counts as its numbers of intervals; with fixed counts it is one grid whose
// levels come from halving the counts, as the trapezoid levels do.
//
// Regions as everywhere: a crossed B is refused, a non-convex one refined as its two
// triangles together (their levels added), any other as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "formula/Valfxy.h"
#include "integration/Estimate.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/Rule.h"

namespace quadint {

struct RefineRequest {
    Rule rule = Rule::Trapezoid;                  // the trapezoid or Clenshaw-Curtis rule
    std::uint64_t XCount = kToleranceStartCount;  // the (first) grid
    std::uint64_t YCount = kToleranceStartCount;
    std::optional<long double> relativeTolerance;  // none: the one grid of the counts
    long double absoluteTolerance = 0;
    std::uint64_t maxNodes = kDefaultMaxNodes;  // evaluations a tolerance run may make
    Precision precision = Precision::Extended;  // how f is evaluated
};

// Why a run ended.
enum class RefineStop {
    FixedGrid,      // no tolerance asked
    Reached,        // the estimate met the tolerance
    Budget,         // the next grid would pass maxNodes
    RoundingFloor,  // the estimate is rounding alone: finer grids cannot bring it lower
    LargestGrid,    // the rule's largest grid (Clenshaw-Curtis keeps its nodes' values)
    MayNotExist,    // two grids in a row: f unbounded or undefined between the nodes
};

struct RefineResult {
    Region region;
    long double value = 0;  // the best value: extrapolated in the smooth regime; Clenshaw-Curtis
    std::optional<long double> valueError;  // the estimate that goes with value
    ErrorEstimate estimate;                 // of the last grid
    Levels levels;                          // of the last grid, finest first
    std::uint64_t XCount = 0, YCount = 0;   // the last grid
    std::uint64_t nodes = 0;                // evaluations made
    std::uint64_t grids = 0;                // grids computed
    RefineStop stop = RefineStop::FixedGrid;
    long double target = 0;  // tolerance runs: max(relative x |value|, absolute)
    bool converged() const { return stop == RefineStop::Reached; }
};

// The Clenshaw-Curtis grid keeps (XCount + 1) x (YCount + 1) values per quadrilateral;
// its weights and the Chebyshev tails of its values cost about count^2 / 4 operations
// a direction.
inline constexpr std::uint64_t kMaxClenshawCurtisNodes = 2049 * 2049;
inline constexpr std::uint64_t kMaxClenshawCurtisCount = 8192;

// Raises what the evaluation raises (the plain algorithm's errors), "Floating point
// division by zero" for a count of 0, CrossedRegionMessage for a crossed B, and a
// platform::Exception when the first grid alone is over the budget or the largest
// Clenshaw-Curtis grid or count. The gauge moves by the nodes done of the grid being computed
// and is set to 0 at the end.
RefineResult Refine(Valfxy::ElemDrzewa* tree, const Corners& p, const RefineRequest& request,
                    const SetGaugeFn& setGauge);

}  // namespace quadint
