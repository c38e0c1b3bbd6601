// What the adaptive rule asks before it accepts a cell: a guard that knows more about the
// formula than the values at the nodes (bounds over the cell, kinks, parts where f is
// undefined or unbounded) says whether the cell's estimate may be trusted, and how large
// an error to assume at least. Without a guard the rule accepts a cell once a split has
// confirmed its parent's estimate (Adaptive.h).
#pragma once

#include <functional>
#include <string>

#include "integration/Integration.h"
#include "integration/adaptive/CellRule.h"

namespace quadint::adaptive {

struct CellBox {
    // The quadrilateral whose mapped square holds the cell: B itself, or one of the two
    // triangles of a non-convex B (part 0 or 1), with a corner repeated.
    Corners quadrilateral{};
    int part = 0;
    ParameterBox box{};     // the cell in that square: xi from u0 to u1, eta from v0 to v1
    long double value = 0;  // the rule's value of the integral over the cell
    long double error = 0;  // its estimate so far: the rule's, with the rounding floor
    bool twoNodes = false;  // the value is the two-node rule's (CellRule.h)
};

struct CellGuardVerdict {
    bool trusted = true;       // the estimate may stand; false: the cell must be split
    long double minError = 0;  // the error to assume at least (a bound the guard proved)
    std::string reason;        // why not trusted, or whence minError, and where
    // minError bounds the cell's error by itself: the rule's own estimate, which the
    // values at its nodes make meaningless there (next to an unbounded part), is not
    // taken with it.
    bool bounds = false;
    // minError is a bound the guard proved (or, next to a singularity, extrapolated):
    // the cell needs no split to confirm its estimate.
    bool proven = false;
    // The cell is not to be split: its halves would be too thin for the guard to judge.
    bool finest = false;
    // The integral may not exist (f undefined or unbounded in a part narrowed down within
    // the cell): the run stops.
    bool mayNotExist = false;
    // Where the guard's reason or bound decides the split: 0 along u, 1 along v; -1 the
    // rule's own choice.
    int direction = -1;
    // f is not smooth over the cell (a kink, a step, an unbounded slope or value): the
    // rule's values at its sides say nothing of f's there, so the cells across compare
    // theirs with nothing of it. The guard vouches for those cells' own strips.
    bool rough = false;
    // What the rounding of the input (the typed corners and constants) can change the
    // cell's integral by: counted with the rounding floor, which more cells cannot lower.
    long double inputRounding = 0;
};

// Called on the calling thread, once for each cell the rule makes, in a fixed order; it
// need not be safe to call from several threads. It may throw: the run then ends with
// that exception, its threads joined.
using CellGuardFn = std::function<CellGuardVerdict(const CellBox&)>;

// Asked about each cell before it is evaluated (its value and error not known yet), on
// the calling thread: whether the guard will find f not smooth over it (but bounded),
// and so take its own bound as the cell's error whatever the rule says. Such a cell is integrated
// by the two-node rule, and the guard's verdict on it must then be a bound by itself.
using CellRoughFn = std::function<bool(const CellBox&)>;

}  // namespace quadint::adaptive
