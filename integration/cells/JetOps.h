// The operations of the cell analysis on jets (CellProgram.h): each gives the range of
// its result over the cell, its value at the centre, its first and second derivatives
// along u and v by the chain rule in interval arithmetic, and the bound on what the
// constants' rounding changes (first order, from the magnitudes over the cell). A
// result's range is then narrowed by the mean-value form, centre value plus derivative
// times distance from the centre, which is second-order tight on small cells (but
// needs g continuous: no longer after a step).
//
// Where a derivative has no finite bound its enclosure is everything. At a kink (ABS
// of a range holding 0) and at a step (the sign pattern) the derivatives are those of
// the smooth pieces, and a flag says where the pieces meet.
#pragma once

#include "integration/cells/CellBounds.h"
#include "integration/cells/CellProgram.h"

namespace quadint::cells {

struct CellContext {
    Interval du{0, 0}, dv{0, 0};  // u - uc and v - vc over the cell
    bool centred = true;          // the mean-value form holds (no step met)
    unsigned flags = 0;
    bool raised = false;     // the operation in hand raised a kNotIntegrable flag
    bool issueSeen = false;  // issueSlope* belong to the first kNotIntegrable operation
    long double issueSlopeU = 0, issueSlopeV = 0;
    // Kinks and steps met (each a curve where an argument t is 0), and how steeply such
    // a curve can run against the grid: |t_v| / |t_u| at most (crossingU; infinite where
    // t_u may vanish) and |t_u| / |t_v| (crossingV).
    int crossings = 0;
    long double crossingU = 0, crossingV = 0;
};

// r = op(a, b) (b unused by one-operand operations). r may be a or b.
void ApplyJet(CellOp op, const Jet& a, const Jet& b, Jet& r, CellContext& context);

// r = a^n for an integer n other than 0 (CellOp::Power): the chain rule on n a^(n-1)
// and n (n-1) a^(n-2), which keeps the signs a quotient rule would lose. r may be a.
void ApplyPower(const Jet& a, int n, Jet& r, CellContext& context);

}  // namespace quadint::cells
