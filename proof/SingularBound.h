// A bound of the integral of |g|, g = f J, over a cell on which f is unbounded along
// one curve across it (LN(X) at B's edge, 1/SQRT(ABS(X - c)) on a line inside B,
// 1/SQRT(X + Y) at a corner), for the cells that no other bound of CellBound.h reaches.
//
// Along one direction of the cell let t in [0, 1] be the coordinate over its width. A
// value h whose derivative along t keeps one sign over the whole cell, |dh/dt| >= m > 0
// (a "centre"), satisfies |h| >= m |t - t*| for the t* in [0, 1] where h vanishes or
// comes nearest, one for each point across (mean value theorem). Every value v of the
// program then gets, off the curve t = t*, a majorant and, where one follows, a minorant
//     |v| <= A r^a L^k,   |v| >= B r^b > 0,   r = |t - t*| in (0, 1],  L = 1 - ln r >= 1,
// from those of its operands (SingularBound.cpp gives each rule's proof); the two forms
// of one value may rest on different centres, two parts of one form may not. When g's
// majorant has a > -1,
//     integral over the cell of |g| <= area A 2 I(a, k),
//     I(a, k) = integral_0^1 r^a L^k dr = e^c c^-(k+1) Gamma(k + 1, c),  c = a + 1,
// (r = e^-w, then z = c (1 + w)), twice for the two sides of t*. A pole (1/X: a = -1)
// gets no bound, so it is still told from an integrable singularity.
#pragma once

#include <vector>

#include "proof/ArbTypes.h"
#include "proof/Cell.h"
#include "proof/Precision.h"
#include "proof/Program.h"
#include "proof/Ranges.h"
#include "proof/Series.h"

namespace quadint::proof {

struct SingularBound {
    Ball value;         // encloses the cell's integral: [-M, M], or [0, M] where g >= 0
    int direction = 0;  // along which the mass shrinks as the cell is cut (0: xi)
};

class SingularBounder {
  public:
    explicit SingularBounder(const FormulaProgram& program);

    // False when neither direction gives a majorant with a > -1. `ranges` holds the
    // exact ranges over the cell, for the signs that balls cannot tell at B's edge.
    bool Bound(const Cell& cell, const Precision& p, const RangeOracle& ranges, SingularBound& out);

    // The majorant of the last direction tried, for tests: |g| <= A r^a L^k.
    struct Form {
        bool ok = false;  // defined on the cell but for the curve, with a majorant
        Ball upper;       // A >= 0, an exact number
        double a = 0, k = 0;
        int upperCentre = kNoCentre;
        bool hasLower = false;
        Ball lower;  // B > 0, an exact number
        double b = 0;
        int lowerCentre = kNoCentre;
        bool nonnegative = false, nonpositive = false;
    };
    static constexpr int kNoCentre = -1;

  private:
    // The mass bound along one direction; false when there is none.
    bool Along(int direction, const Cell& cell, const Precision& p, const RangeOracle& ranges,
               Ball& mass, bool& nonnegative, bool& nonpositive);

    const FormulaProgram& program_;
    std::vector<Series> values_;  // by instruction: the series over the whole cell
    std::vector<Form> forms_;     // by instruction
    Series x_, y_;
};

}  // namespace quadint::proof
