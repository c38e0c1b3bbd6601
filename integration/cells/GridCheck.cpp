#include "integration/cells/GridCheck.h"

#include <algorithm>
#include <array>

namespace quadint::cells {
namespace {

// What a cell analysis costs in fast-path node evaluations: the mapping's part, and
// each operation's (interval jets: some thirty interval operations for one of the
// node's) against a node's, both measured by bench/CellsBench.cpp.
constexpr long double kCellBase = 300, kCellPerOperation = 150;
constexpr long double kNodeBase = 1, kNodePerOperation = 1;
// The share of the integration's time the check may take.
constexpr long double kShare = 0.02L;
// Work every grid may spend, in program operations: about 0.1 ms.
constexpr std::uint64_t kFloorOperations = 1024;

}  // namespace

std::uint64_t FixedGridBudget(std::uint64_t nodes, const CellProgram& program) {
    const long double operations = static_cast<long double>(program.cost());
    const long double ratio =
        (kCellBase + kCellPerOperation * operations) / (kNodeBase + kNodePerOperation * operations);
    const long double share = static_cast<long double>(nodes) * kShare / ratio;
    return std::max(static_cast<std::uint64_t>(std::min(share, 0x1p62L)),
                    kFloorOperations / program.cost());
}

std::vector<Corners> Quadrilaterals(const Corners& p, const Region& region) {
    switch (region.kind) {
        case RegionKind::Convex:
        case RegionKind::Degenerate:
            return {p};
        case RegionKind::NonConvex: {
            const std::array<Corners, 2> t = SplitAtReflexCorner(p, region.reflex);
            return {t[0], t[1]};
        }
        case RegionKind::Crossed:
            break;
    }
    return {};
}

CellEvidence CheckGrid(const CellProgram& program, std::span<const Corners> quadrilaterals,
                       const GridSpec& grid, std::uint64_t evaluations) {
    CellEvidence evidence;
    bool first = true;
    for (const Corners& q : quadrilaterals) {
        QuadrilateralCells cells(program, q);
        cells.Refine(grid, evaluations / quadrilaterals.size());
        const CellEvidence e = cells.Evidence(grid);
        evidence = first ? e : Combine(evidence, e);
        first = false;
    }
    return evidence;
}

CellEvidence CheckFixedGrid(const Valfxy::ElemDrzewa* tree, const Corners& p, const Region& region,
                            std::uint64_t XCount, std::uint64_t YCount) {
    const std::vector<Corners> quadrilaterals = Quadrilaterals(p, region);
    if (quadrilaterals.empty() || XCount == 0 || YCount == 0 || !tree) return {};
    const CellProgram program = CellProgram::Compile(tree);
    const long double nodes = (static_cast<long double>(XCount) + 1) *
                              (static_cast<long double>(YCount) + 1) *
                              static_cast<long double>(quadrilaterals.size());
    const std::uint64_t budget =
        FixedGridBudget(nodes < 0x1p63L ? static_cast<std::uint64_t>(nodes) : UINT64_MAX, program);
    return CheckGrid(program, quadrilaterals, {XCount, YCount, LevelCount(XCount, YCount), false},
                     budget);
}

}  // namespace quadint::cells
