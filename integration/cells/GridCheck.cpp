// The fixed grid's cell check: a budget of cell analyses from the counts and the
// formula's length, the region's quadrilaterals refined within it, their evidence
// combined.
#include "integration/cells/GridCheck.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quadint::cells {
namespace {

// What a cell analysis and a node of the fast integration (one thread) cost, in
// nanoseconds, from the operations of the program, as bench/CellsBench.cpp measured them
// on a busy machine (at rest a cell takes about half: 1.2 us with no operation, 6 us
// with 15; a node 3.6 ns to 22 ns for arithmetic; a library call makes both dearer, the
// node relatively more).
constexpr long double kCellNs = 1400, kCellNsPerOperation = 900;
constexpr long double kNodeNs = 4, kNodeNsPerOperation = 3;
// The share of the integration's time the check may take, and the time every grid may
// spend however small: a tenth of what starting the console takes.
constexpr long double kShare = 0.02L;
constexpr long double kFloorNs = 300e3;

}  // namespace

namespace {

std::uint64_t Budget(std::uint64_t nodes, long double operations) {
    const long double cell = kCellNs + kCellNsPerOperation * operations;
    const long double integration =
        static_cast<long double>(nodes) * (kNodeNs + kNodeNsPerOperation * operations);
    const long double cells = std::max(integration * kShare, kFloorNs) / cell;
    return static_cast<std::uint64_t>(std::min(cells, 0x1p62L));
}

// The operations of a tree: its nodes, counted without recursion (a formula may be a
// megabyte long), as many as the program has at most.
std::uint64_t TreeSize(const Valfxy::ElemDrzewa* tree) {
    std::uint64_t size = 0;
    std::vector<const Valfxy::ElemDrzewa*> stack{tree};
    while (!stack.empty()) {
        const Valfxy::ElemDrzewa* n = stack.back();
        stack.pop_back();
        ++size;
        if (n->Left) stack.push_back(n->Left);
        if (n->Right) stack.push_back(n->Right);
    }
    return size;
}

}  // namespace

std::uint64_t FixedGridBudget(std::uint64_t nodes, const CellProgram& program) {
    return Budget(nodes, static_cast<long double>(program.code().size()));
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
    const long double count = (static_cast<long double>(XCount) + 1) *
                              (static_cast<long double>(YCount) + 1) *
                              static_cast<long double>(quadrilaterals.size());
    const std::uint64_t nodes = count < 0x1p63L ? static_cast<std::uint64_t>(count) : UINT64_MAX;
    // A formula too long for even one cell within the budget is not compiled at all.
    if (Budget(nodes, static_cast<long double>(TreeSize(tree))) == 0) return {};
    const CellProgram program = CellProgram::Compile(tree);
    const std::uint64_t budget = FixedGridBudget(nodes, program);
    return CheckGrid(program, quadrilaterals, {XCount, YCount, LevelCount(XCount, YCount), false},
                     budget);
}

}  // namespace quadint::cells
