// An enclosure of the integral of g = f J over one cell of a piece's square, J the
// mapping's Jacobian (>= 0 on the piece), by the best of three bounds:
//
// - Rule: the tensor Gauss-Legendre rule with nXi x nEta points, and the remainder
//       (I - Qxi Qeta) g = (Ixi - Qxi) Ieta g + Qxi (Ieta - Qeta) g,
//   |...| <= kappa_nXi (2 hXi)^(2 nXi + 1) max|g_xi^(2nXi)/(2nXi)!| (2 hEta)
//          + (2 hXi) kappa_nEta (2 hEta)^(2 nEta + 1) max|g_eta^(2nEta)/(2nEta)!|
//   (the weights are positive and add up to 2 hXi), the maxima over the whole cell
//   from the Taylor series of g along each direction (Series.h) with the cell as the
//   centre ball. Needs f analytic on the cell.
// - Slope: area A times g at the centre, plus A (rXi hXi + rEta hEta) / 2, where the
//   derivative along xi lies in [m - rXi, m + rXi] over the cell: g(p) - g(c) is
//   m (xi - xi0) + ... + an error at most rXi |xi - xi0| + rEta |eta - eta0| (mean
//   value along the two legs; for Lipschitz g almost everywhere, which is enough), the
//   linear parts integrate to 0 over the symmetric cell, and |xi - xi0| integrates to
//   hXi^2 (2 hEta). Needs finite first derivatives (ABS kinks are allowed).
// - Across: where g is Lipschitz along one direction only (SQRT(X + 1) at x = -1 is
//   smooth along the edge, not across it): by Fubini, the slope bound along that
//   direction through the centre line, and the range of g on that line across:
//   A range(g(xi0, .)) +- A rXi hXi / 2 (and the same the other way round). Its two
//   parts tell the subdivision to cut across the edge only.
// - Range: A times the range of g over the cell. Needs f bounded on the cell.
// - Singular: where none of those exists, the majorant of SingularBound.h, for f
//   unbounded along one curve across the cell but integrable there.
//
// All of them enclose the integral, so their intersection does.
#pragma once

#include <cmath>
#include <cstdint>

#include "proof/ArbTypes.h"
#include "proof/Cell.h"
#include "proof/Precision.h"
#include "proof/Program.h"
#include "proof/Ranges.h"
#include "proof/Series.h"
#include "proof/SingularBound.h"

namespace quadint::proof {

enum class BoundKind : std::uint8_t { Rule, Slope, Range, Singular, None };

struct CellBound {
    Ball value;                        // encloses the cell's integral
    double errorXi = 0, errorEta = 0;  // what truncation along each direction adds to the radius
    double rounding = 0;               // the rest of the radius: rounding and inexact inputs
    std::uint8_t orderXi = 0, orderEta = 0;  // the rule's points (0: no rule)
    BoundKind kind = BoundKind::None;
    Fault fault = Fault::None;  // kind None: why
};

// The bounds of one thread.
class CellEvaluator {
  public:
    explicit CellEvaluator(const FormulaProgram& program);

    // `target`: the truncation error worth aiming at (0: the least the rules give);
    // the orders are tried from the guesses up.
    void Bound(const Cell& cell, const Precision& p, double target, int guessXi, int guessEta,
               CellBound& out);
    // The range bound alone: enough to tell whether f is bounded on the cell.
    void RangeBound(const Cell& cell, const Precision& p, CellBound& out);

  private:
    // g's series along xi (direction 0) or eta over the cell.
    void Along(int direction, const Cell& cell, const Precision& p, slong length, Series& g);
    // The same with the cell's extent given as balls (a point across: one segment).
    void Along(int direction, const Cell& cell, arb_srcptr xi, arb_srcptr eta, const Precision& p,
               slong length, Series& g);
    // g at one point; false when it has no finite value there.
    bool AtPoint(const Precision& p, int piece, arb_srcptr xi, arb_srcptr eta, arb_ptr g);
    // The fewest points along `direction` whose remainder is at most `target`, else the
    // smallest remainder; 0 when the series allows no rule. `remainder` gets its bound.
    int ChooseOrder(int direction, const Cell& cell, const Precision& p, double target, int guess,
                    mag_t remainder);
    bool Rule(const Cell& cell, const Precision& p, int nXi, int nEta, Ball& value);
    // The singular majorant where `out` has no bound; its mass goes to the direction
    // across which cutting the cell shrinks it.
    void Singular(const Cell& cell, const Precision& p, CellBound& out);

    SeriesEvaluator evaluator_;
    RangeOracle ranges_;
    SingularBounder singular_;
    bool rangesReady_ = false;  // ranges_ holds the cell in hand
    Series x_, y_, g_[2], line_;
    Series pointX_, pointY_;
    Poly jacobian_;
};

}  // namespace quadint::proof
