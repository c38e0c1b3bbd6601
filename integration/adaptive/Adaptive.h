// The adaptive rule: global adaptive subdivision of the mapped square into cells, each
// integrated by the Gauss-Kronrod combination of CellRule.h (320 nodes; 2 where the guard
// says f is not smooth and its bound is the error). The cell with the
// largest error estimate is split first, in two along the direction its rule resolves
// worse, until the estimates add up to at most max(relative x |value|, absolute) or the
// budget of evaluations ends. Its nodes lie on no common lattice, so a formula that
// aliases on a grid's nodes cannot make all of them agree by chance.
//
// A cell's estimate: the difference of its pair along each direction, or where the
// values summed across a direction are not resolved (a kink, a step) the tail of their
// Legendre coefficients instead; plus what the strips between the outermost nodes and
// the sides can hold, from the mismatch of the rule's values at each side with those of
// the cells across (a step hidden in a strip shows there); never less than the difference
// of the pair, plus the rounding floor.
//
// A pair can still agree on a cell whose nodes all miss what happens there, so no cell is
// accepted on its estimate alone:
// - without a guard, a cell is accepted only when its parent's value agreed with the sum
//   of its two halves (it and its sibling) within the parent's estimate: the cells of the
//   first partition are split once before the run may end, and the children of a split
//   that did not agree are split again;
// - with a guard (CellGuard.h), only when, in addition, the guard trusts it, and with
//   the error the guard says to assume at least.
//
// Regions as everywhere: a crossed B is refused, a non-convex one integrated as its two
// triangles together. Cells are evaluated on several threads; the result is the same
// bits for any number of them (each cell's values depend on nothing else, and every sum
// and decision is made on the calling thread in a fixed order).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/Rule.h"
#include "integration/adaptive/CellGuard.h"

namespace quadint::adaptive {

// A first partition from a grid's count, as both programs make it from the counts a user
// gives: one cell per kCountPerCell intervals a direction, rounded up (a cell has 21
// lines of nodes a direction). A count of 0 gives 0 cells, which the caller refuses.
inline constexpr std::uint64_t kCountPerCell = 20;
constexpr std::uint64_t CellsForCount(std::uint64_t count) {
    return count / kCountPerCell + (count % kCountPerCell != 0);
}

struct AdaptiveRequest {
    std::uint64_t XCells = 1, YCells = 1;  // the first partition of each mapped square
    long double relativeTolerance = 1e-10;
    long double absoluteTolerance = 0;
    std::uint64_t maxNodes = kDefaultMaxNodes;  // evaluations the run may make
    unsigned threads = 0;                       // the calling thread included; 0: one per core
    CellGuardFn guard;                          // none: the check of each split
    CellRoughFn rough;                          // none: every cell gets the pair
    bool keepCells = false;                     // give the last partition's cells in the result
    Precision precision = Precision::Extended;  // how f is evaluated
};

// A cell of the last partition.
struct CellSummary {
    int part = 0;  // the quadrilateral: 0, or 1 for a non-convex B's second triangle
    ParameterBox box{};
    long double value = 0, error = 0;
    bool accepted = false;
};

enum class AdaptiveStop {
    Reached,           // the estimates meet the tolerance, every cell accepted
    Budget,            // the next cells would pass maxNodes
    RoundingFloor,     // the estimate is rounding alone: more cells cannot lower it
    SmallestCells,     // what is left lies in cells split as far as they go
    LargestPartition,  // the partition holds kMaxCells cells
    MayNotExist,       // the guard found a part where f is undefined or unbounded
};

struct AdaptiveResult {
    Region region;
    long double value = 0;                 // the sum of the cells' values
    long double error = 0;                 // the sum of their estimates
    long double roundingFloor = 0;         // the part of `error` that rounding alone accounts for
    long double target = 0;                // max(relative x |value|, absolute)
    std::uint64_t nodes = 0;               // evaluations made
    std::uint64_t cells = 0;               // cells of the last partition
    std::uint64_t XCells = 0, YCells = 0;  // the first partition
    AdaptiveStop stop = AdaptiveStop::Reached;
    // When cells the guard does not trust, or a split did not confirm, are left: why, for
    // the one with the largest error, and where on B (the cell's centre; none for the
    // guard's reasons, which say where themselves).
    std::string reason;
    std::optional<std::array<long double, 2>> near;
    std::vector<CellSummary> cellList;  // with keepCells: the cells, in the order of the sums
    bool converged() const { return stop == AdaptiveStop::Reached; }
};

// A cell is split at most this many times along each direction (its side is then 2^-47
// of the square's); the partition holds at most kMaxCells cells.
inline constexpr int kMaxSplits = 48;
inline constexpr std::uint64_t kMaxCells = 1'000'000;

// Raises what the evaluation raises (the plain algorithm's errors, for the first faulting
// node in the cells' order), CrossedRegionMessage for a crossed B, and a
// platform::Exception when the first partition alone is over the budget or the largest
// partition. The gauge moves by the evaluations made against maxNodes and is set to 0 at
// the end; when it (or the guard) throws, the run stops with that exception once every
// thread is idle.
AdaptiveResult IntegrateAdaptive(Valfxy::ElemDrzewa* tree, const Corners& p,
                                 const AdaptiveRequest& request, const SetGaugeFn& setGauge);

}  // namespace quadint::adaptive
