// A bound of the integral of |g|, g = f J, over a cell on which f is unbounded along
// one curve across it (LN(X) at B's edge, 1/SQRT(ABS(X - c)) on a line inside B,
// 1/SQRT(X + Y) at a corner) or at one point of it (1/SQRT(X*X + Y*Y)), for the cells
// that no other bound of CellBound.h reaches.
//
// Let t, tau in [0, 1] be the cell's coordinates over its widths. A value h whose
// derivative along t keeps one sign over the whole cell, |dh/dt| >= m > 0 (a "centre"
// along t), satisfies |h| >= m |t - t*| for the t* in [0, 1] where h vanishes or comes
// nearest, one for each tau (mean value theorem); the same along tau. Every value v of
// the program then gets, off the curve (or point), a majorant and, where one follows, a
// minorant, in one of three geometries:
//     |v| <= A r^a L^k,   |v| >= B r^b > 0,   L = 1 - ln r >= 1,
// with r = |t - t*| (along t), r = |tau - tau*| (along tau), or r = max(|t - t*(tau)|,
// |tau - tau*(t)|) for a centre along t and one along tau (a point: where both meet),
// from those of its operands (SingularBound.cpp gives each rule's proof). Two parts of
// one form must rest on the same centres. Then, over the cell,
//     integral of |g| <= area A 2 I(a, k)          along t or tau, a > -1,
//     integral of |g| <= area A 2 K I(a + 1, k)    at a point, -2 < a <= 0,
//     I(a, k) = integral_0^1 r^a L^k dr = e^c c^-(k+1) Gamma(k + 1, c),  c = a + 1,
// (r = e^-w, then z = c (1 + w)); along a line the two sides of t* count once each; at a
// point, the cell's part where r <= s has area at most K s^2 (SingularBound.cpp). A pole
// (1/X: a = -1 along t; 1/(X*X + Y*Y): a = -2 at a point) gets no bound, so it is still
// told from an integrable singularity.
#pragma once

#include <array>
#include <vector>

#include "proof/ArbTypes.h"
#include "proof/Cell.h"
#include "proof/Precision.h"
#include "proof/Program.h"
#include "proof/Ranges.h"
#include "proof/Series.h"

namespace quadint::proof {

struct SingularBound {
    Ball value;  // encloses the cell's integral: [-M, M], or [0, M] where g >= 0
    // The mass shrinks as the cell is cut across xi, across eta, or both (a point).
    bool acrossXi = false, acrossEta = false;
};

class SingularBounder {
  public:
    explicit SingularBounder(const FormulaProgram& program);

    // False when no geometry gives a majorant of g that integrates. `ranges` holds the
    // exact ranges over the cell, for the signs that balls cannot tell at B's edge.
    bool Bound(const Cell& cell, const Precision& p, const RangeOracle& ranges, SingularBound& out);

    // The values that define r: an instruction's index, or X or Y.
    struct Centres {
        int alongXi = kNone, alongEta = kNone;
    };
    static constexpr int kNone = -1, kX = -2, kY = -3;

    // One geometry's forms of a value.
    struct Form {
        bool ok = false;  // defined on the cell but for the curve or point, with a majorant
        Ball upper;       // A >= 0, an exact number
        double a = 0, k = 0;
        Centres upperCentres;
        bool hasLower = false;
        Ball lower;  // B > 0, an exact number
        double b = 0;
        Centres lowerCentres;
        // Where the value vanishes on the curve of a centre (X on the edge x = 0, SIN(X)
        // there too): |v| <= Z r^z, z > 0, so that v / X stays bounded.
        bool vanishes = false;
        Ball zero;  // Z, an exact number
        double z = 0;
        Centres zeroCentres;
        // Where the value's trouble lies, for the choice of the cut (not for the bounds):
        // the centres its forms rested on, kept where the forms no longer need them (a
        // step's bound 1).
        Centres curve;
        bool borrowed = false;  // rests on another geometry's bound of a bounded value
    };
    enum Geometry { kAlongXi, kAlongEta, kPoint, kGeometries };

    // What a value's sign is known to be on the cell, where it is defined.
    struct Sign {
        bool nonnegative = false, nonpositive = false;
    };

  private:
    // A centre's derivative along xi (0) or eta; null where it is not known.
    arb_srcptr Slope(int centre, int direction) const;
    // |dt*/dtau| at most, for the centre along t (direction 0: t is xi): where the curve
    // it vanishes on runs over the cell. False where it is not known.
    bool CurveSlope(int centre, int direction, const std::array<double, 2>& widths, slong prec,
                    Ball& slope) const;
    // K of the area where r <= s at the point of two centres; false where the curves
    // may fail to meet once (alpha beta >= 1).
    bool PointArea(const Centres& centres, const std::array<double, 2>& widths, slong prec,
                   Ball& k) const;

    const FormulaProgram& program_;
    std::array<std::vector<Series>, 2> values_;  // by direction and instruction: over the cell
    std::vector<std::array<Form, kGeometries>> forms_;  // by instruction
    std::vector<Sign> signs_;                           // by instruction
    std::array<Series, 2> x_, y_;                       // by direction
    // By direction, side (the cell's lower edge, then its upper) and instruction: the
    // values on that edge of the cell, and X and Y there.
    std::array<std::array<std::vector<Series>, 2>, 2> edges_;
    std::array<std::array<Series, 2>, 2> xEdge_, yEdge_;
};

}  // namespace quadint::proof
