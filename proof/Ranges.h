// Ranges of the program's values over a cell in interval arithmetic with exact rational
// endpoints: the mapping's range over a box is the hull of its corner values, and +, -,
// *, / and ABS are exact, so a range that touches a domain's edge (SQRT(X - 0.1) where
// B begins at x = 0.1) keeps its endpoint exactly, where a ball's radius, rounded up,
// reaches a little past it. The functions are bounded through Arb at their endpoints
// (monotone ones) or on the whole range (SIN, COS). Used only where a ball says a
// domain check might fail.
#pragma once

#include <vector>

#include "proof/ArbTypes.h"
#include "proof/Cell.h"
#include "proof/ExactRegion.h"
#include "proof/Program.h"

namespace quadint::proof {

struct Interval {
    Rational low, high;
    bool valid = false;  // false: undefined or unbounded somewhere on the cell
};

class RangeOracle {
  public:
    explicit RangeOracle(const FormulaProgram& program);

    // Every value's range over the cell of the piece.
    void Evaluate(const Piece& piece, const Cell& cell);
    // An operand's range from the last Evaluate.
    const Interval& Range(const Operand& o) const;

  private:
    const FormulaProgram& program_;
    std::vector<Interval> constants_;
    std::vector<Interval> values_;  // by instruction
    Interval x_, y_;
};

// The ball that holds the interval (its endpoints rounded outward at `prec`).
void IntervalBall(arb_ptr out, const Interval& range, slong prec);

}  // namespace quadint::proof
