// The rule of a tolerance run without one named (see the header): the cell check of a
// Clenshaw-Curtis grid, the fixed grid's budget of cell analyses.
#include "integration/adaptive/RuleForTolerance.h"

#include <vector>

#include "integration/CellEvidence.h"
#include "integration/Region.h"
#include "integration/cells/CellProgram.h"
#include "integration/cells/GridCheck.h"

namespace quadint::adaptive {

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
    return {Rule::ClenshawCurtis, "f is smooth and resolved across B"};
}

}  // namespace quadint::adaptive
