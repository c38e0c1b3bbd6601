// The cell analysis: what the integrand g(u, v) = f(x(u, v), y(u, v)) J(u, v) of the
// four-corner mapping of P1..P4 takes over a whole cell [u0, u1] x [v0, v1] of the
// parameter square [-1, 1]^2, evaluated once over the cell in interval arithmetic with
// second-order jets along u and v (see CellBounds.h for what it returns).
//
// Plain outward-rounded 80-bit intervals, not Arb's balls: the analysis must be cheap
// enough to run beside the fixed-grid integration (a few per cent of its time) and the
// engine takes no outside dependency for it. Its bounds hold for the exact mathematics
// of the rounded formula and corners (each operation's rounding is covered), but they
// are enclosures, not proofs: rigorous results belong to the Arb-based code elsewhere.
//
// Usage, for any caller that needs a per-cell guard:
//   const CellProgram program = CellProgram::Compile(tree);   // once per formula
//   const CellBounds b = AnalyseCell(program, corners, u0, u1, v0, v1);
//   if (b.Muu && b.Mvv && !(b.flags & kNotSmooth)) ... // a smooth cell: the bounds hold
// AnalyseCell allocates nothing after its first call on a thread (its registers are the
// thread's own), leaves the processor's exception flags as it found them, and never
// throws.
#pragma once

#include "integration/Integration.h"
#include "integration/cells/CellBounds.h"
#include "integration/cells/CellProgram.h"

namespace quadint::cells {

// How x and y are taken at the cell's sides. Widened: a rounding wider always, so that a
// kink or a step on a side counts as in the cell (the fixed grid's coarser levels span
// its cells' sides and meet it there). Exact: where the mapping rounds nothing there
// (dyadic corners and cells), exactly, so that a kink on a side stays on it (the
// adaptive rule integrates each closed cell on its own, where f is then smooth).
enum class Sides { Widened, Exact };

// u0 <= u1 and v0 <= v1 inside [-1, 1]; the corners as the integration takes them (a
// convex or degenerate B, or one triangle of a split one).
CellBounds AnalyseCell(const CellProgram& program, const Corners& corners, long double u0,
                       long double u1, long double v0, long double v1,
                       Sides sides = Sides::Widened);

}  // namespace quadint::cells
