// The rule of a tolerance run without one named (see the header): the cell check of a
// Clenshaw-Curtis grid, the fixed grid's budget of cell analyses.
#include "integration/adaptive/RuleForTolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "integration/CellEvidence.h"
#include "integration/Region.h"
#include "integration/cells/AnalyseCell.h"
#include "integration/cells/CellProgram.h"
#include "integration/cells/GridCheck.h"

namespace quadint::adaptive {
namespace {

// |f J| at the middle and four inner points of each quadrilateral's square, times the
// square's area 4: what the integral's terms weigh, from points, not from enclosures.
long double PointWeight(const cells::CellProgram& program, const std::vector<Corners>& parts) {
    long double largest = 0;
    for (const Corners& q : parts)
        for (const auto [u, v] : {std::array<long double, 2>{0, 0},
                                  {-0.5L, -0.5L},
                                  {0.5L, -0.5L},
                                  {0.5L, 0.5L},
                                  {-0.5L, 0.5L}}) {
            const cells::CellBounds b = cells::AnalyseCell(program, q, u, u, v, v);
            if (cells::IsFinite(b.g)) largest = std::max(largest, 4 * cells::Mag(b.g));
        }
    return largest;
}

}  // namespace

RuleForTolerance ChooseRuleForTolerance(const Valfxy::ElemDrzewa* tree, const Corners& p) {
    const std::vector<Corners> quadrilaterals = cells::Quadrilaterals(p, ClassifyRegion(p));
    if (!tree || quadrilaterals.empty()) return {Rule::Adaptive, "B is crossed"};
    const cells::CellProgram program = cells::CellProgram::Compile(tree);
    cells::GridSpec grid;
    grid.XCount = grid.YCount = kChoiceCount;
    grid.clenshawCurtis = true;
    const std::uint64_t points = (kChoiceCount + 1) * (kChoiceCount + 1);
    const CellEvidence e =
        cells::CheckGrid(program, quadrilaterals, grid, cells::FixedGridBudget(points, program));
    if (e.warning != CellIssue::None) return {Rule::Adaptive, "f may be undefined or unbounded"};
    if (e.notSmoothKind != CellIssue::None || e.notSmooth > 0)
        return {Rule::Adaptive, "f is not smooth"};
    if (!e.checked || e.levels.empty() || e.levels[0].unresolved > 0 || !(e.bound < kNoBound))
        return {Rule::Adaptive, "f changes faster than a Clenshaw-Curtis grid follows"};
    // Bounds over wide cells can be loose by far more than the input's rounding (exp of
    // an overestimated exponent, 10^1800 over a thin B): an input-rounding term past
    // 2^-30 of what f weighs at a few points says so, and then "resolved" rests on such
    // bounds too. (f near 0 at every point only sends the run to the adaptive rule.)
    if (!(e.inputRounding <= 0x1p-30L * PointWeight(program, quadrilaterals)))
        return {Rule::Adaptive, "the bounds over B are too loose to judge it"};
    return {Rule::ClenshawCurtis, "f is smooth and resolved across B"};
}

}  // namespace quadint::adaptive
