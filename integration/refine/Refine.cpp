// The runs that choose their own grid: nested grids doubled until the error estimate
// (Estimate.h, ClenshawCurtis.h) meets the tolerance, each new grid evaluating only its
// new nodes. The trapezoid grid keeps its terms summed by level (compensated sums,
// NodeValues.h) so that every coarser level's value comes free; the Clenshaw-Curtis grid
// keeps its node values, as its weights change when the counts double. An automatic
// doubling scheme in the manner of Romberg integration (P. J. Davis and P. Rabinowitz,
// Methods of Numerical Integration, 2nd ed., 1984), with the cells' analysis
// (integration/cells/) deciding whether an estimate may be believed.
#include "integration/refine/Refine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "integration/ClenshawCurtis.h"
#include "integration/cells/GridCheck.h"
#include "integration/cells/QuadrilateralCells.h"
#include "integration/refine/ClenshawCurtisGrid.h"
#include "integration/refine/NodeValues.h"
#include "integration/refine/TrapezoidGrid.h"
#include "platform/Exceptions.h"

namespace quadint {
namespace {

using refine::ClenshawCurtisGrid;
using refine::Count;
using refine::NodeValues;
using refine::Progress;
using refine::TrapezoidGrid;

// An estimate within this many rounding floors cannot be brought lower by finer grids.
constexpr long double kFloorStop = 4;
// The cell analyses a run may have made: one per this many evaluations (a cell costs
// about a hundred node evaluations: some ten per cent of the run), and at least
// kMinCells, which a first grid always gets.
constexpr std::uint64_t kNodesPerCell = 1024;
constexpr std::uint64_t kMinCells = 256;

Levels ToLevels(const std::vector<long double>& t) {
    Levels levels;
    levels.count = std::min(static_cast<int>(t.size()), Levels::kMax);
    std::copy_n(t.begin(), levels.count, levels.value.begin());
    return levels;
}

// The cells' evidence for the grid, the cells refined first within the run's budget:
// one cell per kNodesPerCell evaluations so far.
CellEvidence CheckCells(std::vector<cells::QuadrilateralCells>& cellsOf,
                        const cells::GridSpec& grid, std::uint64_t evaluated) {
    std::uint64_t used = 0;
    for (const cells::QuadrilateralCells& c : cellsOf) used += c.Evaluations();
    const std::uint64_t allowed = std::max(kMinCells, evaluated / kNodesPerCell);
    const std::uint64_t more = allowed > used ? (allowed - used) / cellsOf.size() : 0;
    CellEvidence evidence;
    for (std::size_t q = 0; q < cellsOf.size(); ++q) {
        cellsOf[q].Refine(grid, more);
        const CellEvidence e = cellsOf[q].Evidence(grid);
        evidence = q == 0 ? e : Combine(evidence, e);
    }
    return evidence;
}

// The levels of all the quadrilaterals' grids added, with the magnitude of their terms.
template <class Grid>
Levels SumLevels(const std::vector<Grid>& grids, long double& magnitude) {
    std::vector<long double> t = grids[0].LevelValues();
    magnitude = grids[0].Magnitude();
    for (std::size_t q = 1; q < grids.size(); ++q) {
        const std::vector<long double> more = grids[q].LevelValues();
        for (std::size_t k = 0; k < t.size(); ++k) t[k] += more[k];
        magnitude += grids[q].Magnitude();
    }
    return ToLevels(t);
}

// Why a tolerance run ends on this grid, if it does. `warnings` counts the grids in a
// row with a place where the integral may not exist.
template <class Grid>
std::optional<RefineStop> StopOn(const RefineResult& result, const Grid& grid, long double nodes,
                                 long double parts, long double magnitude,
                                 const RefineRequest& request, int& warnings) {
    // A place where the integral may not exist, found on two grids in a row (a node of
    // the next grid may still land on it and raise the plain algorithm's error).
    const CellVerdict& verdict = result.estimate.cells;
    warnings = verdict.warning != CellIssue::None ? warnings + 1 : 0;
    if (warnings >= 2) return RefineStop::MayNotExist;
    // The trapezoid rule's unresolved estimate is the cells' bound, which holds; the
    // Clenshaw-Curtis rule has no such bound.
    const bool backed = verdict.resolved || !Grid::kClenshawCurtis;
    if (backed && result.valueError && *result.valueError <= result.target)
        return RefineStop::Reached;
    const long double irreducible = result.estimate.roundingFloor + verdict.inputRounding;
    // An input-rounding term past 2^-30 of the terms' magnitude is not the rounding but
    // the looseness of bounds over wide cells (exp of an overestimated exponent), which
    // the finer cells of a finer grid take away.
    const bool rounding = verdict.inputRounding <= 0x1p-30L * magnitude;
    if (backed && rounding && result.valueError && *result.valueError <= kFloorStop * irreducible)
        return RefineStop::RoundingFloor;
    if (grid.Largest()) return RefineStop::LargestGrid;
    const long double added = (grid.NodesAfterDoubling() - grid.Nodes()) * parts;
    if (nodes + added > static_cast<long double>(request.maxNodes)) return RefineStop::Budget;
    return std::nullopt;
}

template <class Grid>
RefineResult Run(Valfxy::ElemDrzewa* tree, const std::vector<Corners>& quadrilaterals,
                 const RefineRequest& request, const SetGaugeFn& setGauge, RefineResult result) {
    const long double parts = static_cast<long double>(quadrilaterals.size());
    const long double first = Grid::NodesOf(request.XCount, request.YCount);
    Grid::CheckFirst(request);
    if (request.relativeTolerance && first * parts > static_cast<long double>(request.maxNodes))
        throw platform::Exception("The first grid needs " + Count(first * parts) +
                                  " evaluations, more than the " + Count(request.maxNodes) +
                                  " allowed");

    NodeValues values(tree, request.precision);
    for (const Corners& q : quadrilaterals) values.Sample(q);
    const cells::CellProgram program = cells::CellProgram::Compile(tree);
    std::vector<cells::QuadrilateralCells> cellsOf;
    for (const Corners& q : quadrilaterals) cellsOf.emplace_back(program, q);
    Progress progress(setGauge);
    std::vector<Grid> grids;
    // Double values need no compensated sums: their own error is far larger.
    const bool compensated = request.precision == Precision::Extended;
    for (const Corners& q : quadrilaterals) {
        if constexpr (Grid::kClenshawCurtis)
            grids.emplace_back(q, request.XCount, request.YCount, compensated);
        else
            grids.emplace_back(q, request.XCount, request.YCount);
    }
    progress.Add(first * parts);
    for (Grid& g : grids) g.Start(values, progress);
    long double nodes = first * parts;
    result.grids = 1;
    int warnings = 0;

    for (;;) {
        long double magnitude = 0;
        result.levels = SumLevels(grids, magnitude);
        const Grid& grid = grids[0];  // every quadrilateral's grid has the same counts
        const SumRounding rounding{static_cast<std::uint64_t>(grid.Nodes() * parts), magnitude,
                                   grid.Compensated(), values.EvaluationError()};
        const CellEvidence evidence = CheckCells(
            cellsOf, {grid.XCount(), grid.YCount(), result.levels.count, Grid::kClenshawCurtis},
            values.Evaluated());
        result.estimate = Grid::Estimate(grids, result.levels, rounding, evidence);
        result.value = BestValue(result.estimate);
        result.valueError = BestError(result.estimate);
        result.XCount = grid.XCount();
        result.YCount = grid.YCount();
        result.nodes = values.Evaluated();
        if (!request.relativeTolerance) break;

        result.target = std::max(*request.relativeTolerance * std::fabs(result.value),
                                 request.absoluteTolerance);
        if (const auto stop = StopOn(result, grid, nodes, parts, magnitude, request, warnings)) {
            result.stop = *stop;
            break;
        }
        const long double added = (grid.NodesAfterDoubling() - grid.Nodes()) * parts;
        progress.Add(added);
        for (Grid& g : grids) g.Double(values, progress);
        nodes += added;
        ++result.grids;
    }
    progress.End();
    return result;
}

}  // namespace

RefineResult Refine(Valfxy::ElemDrzewa* tree, const Corners& p, const RefineRequest& request,
                    const SetGaugeFn& setGauge) {
    RefineResult result;
    result.region = ClassifyRegion(p);
    const std::vector<Corners> quadrilaterals = PartsToIntegrate(p, result.region);
    // The plain algorithm's first step, hX = 2 / XCount, with its error.
    if (request.XCount == 0 || request.YCount == 0) throw platform::EZeroDivide();
    if (request.rule == Rule::Adaptive)
        throw std::invalid_argument("Refine: the adaptive rule is not a grid's");
    if (request.rule == Rule::ClenshawCurtis)
        return Run<ClenshawCurtisGrid>(tree, quadrilaterals, request, setGauge, result);
    return Run<TrapezoidGrid>(tree, quadrilaterals, request, setGauge, result);
}

}  // namespace quadint
