// Where f is unbounded in a cell (a pole, LN or a negative power near 0 of an argument),
// the rule's values say nothing the cell's error can rest on, yet the integral may well
// exist: LN(X) or 1/SQRT(X) along a side, 1/r at a point. This bounds the integral of |g|
// over the cell, g = f J, from the interval analysis alone: the cell is halved again
// and again along its longer side (squares about a point), and where that shows no
// decay (a line, whose parts multiply) once more along the direction that leaves fewer
// halves unbounded (strips along a side or a line along the cells); each half where g
// has a finite range adds max|g| x its area (a proven bound), each half still unbounded
// goes on to the next level. What the levels add shrinks geometrically toward an
// integrable singularity (by 2^(a-1) a level for |t|^-a along a line, toward 1/2 for LN)
// and not at all toward a pole (1/t), so:
//
//   where the last blocks of four levels each add at most kMassRatio of the block
//   before (0.64: 2^(a-1) up to a = 0.84), the part no level reached holds at most what
//   a geometric series at the largest of those ratios holds.
//
// That last step is an extrapolation, not a proof: it assumes the decay the levels showed
// goes on below the deepest level analysed (2^-kMinMassLevels of the cell or less), as it
// does for the powers and logarithms the formula language builds singularities from. A
// part where f is undefined (LN or SQRT of a negative value at some point), a range that
// overflows, a decay slower than kMassRatio, or a singular set too large to follow (an
// oblique line: the unbounded halves multiply) gives no bound.
#pragma once

#include <functional>
#include <optional>

#include "integration/adaptive/CellRule.h"
#include "integration/cells/CellBounds.h"

namespace quadint::adaptive {

inline constexpr int kMinMassLevels = 12;
inline constexpr long double kMassRatio = 0.64L;

struct SingularMass {
    long double bound = 0;  // at least the integral of |g| over the cell
    cells::Box where;       // the deepest unbounded part found, in the plane
    int direction = 0;      // the cell's first halving: 0 along u, 1 along v
};

// `analyse` gives the interval analysis of a box of the parameter square; `cell` is the
// box and `bounds` its analysis, which raised kUnbounded. No bound, with *tooThin set
// where one is given, when the levels reach parts too thin to halve in 80 bits before
// they decide.
std::optional<SingularMass> BoundSingularMass(
    const std::function<cells::CellBounds(const ParameterBox&)>& analyse, const ParameterBox& cell,
    const cells::CellBounds& bounds, bool* tooThin = nullptr);

// Whether the halves of b along `direction` (0: u, 1: v) are wide enough for the levels
// (in 80 bits, clear of the mapping's rounding); past that a cell is not split.
bool HalvesCanBeBounded(const ParameterBox& b, int direction);

}  // namespace quadint::adaptive
