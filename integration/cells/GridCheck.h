// The cell check of a whole region for one grid: the quadrilaterals the integration
// takes (B, or the two triangles of a split B), each refined within its share of a
// budget of cell analyses, their evidence combined.
#pragma once

#include <cstdint>
#include <span>

#include "formula/Valfxy.h"
#include "integration/CellEvidence.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/cells/CellProgram.h"
#include "integration/cells/QuadrilateralCells.h"

namespace quadint::cells {

// Cell analyses a fixed grid of `nodes` evaluations may spend: some 2 % of the
// integration's time on one thread (bench/CellsBench.cpp measures it), and at least
// about 0.15 ms of work, which any grid gets.
std::uint64_t FixedGridBudget(std::uint64_t nodes, const CellProgram& program);

// The quadrilaterals the integration takes for the region (none for a crossed one).
std::vector<Corners> Quadrilaterals(const Corners& p, const Region& region);

// The evidence for the grid over the quadrilaterals; `evaluations` shared between them.
CellEvidence CheckGrid(const CellProgram& program, std::span<const Corners> quadrilaterals,
                       const GridSpec& grid, std::uint64_t evaluations);

// The check the fixed-grid integration runs after its sum: the counts' levels, the
// budget of FixedGridBudget. Never throws but std::bad_alloc.
CellEvidence CheckFixedGrid(const Valfxy::ElemDrzewa* tree, const Corners& p, const Region& region,
                            std::uint64_t XCount, std::uint64_t YCount);

}  // namespace quadint::cells
