// The adaptive rule's guard from the formula itself: each new cell analysed in interval
// arithmetic with second-order jets (integration/cells/AnalyseCell.h), its estimate
// trusted only where those bounds back it. For the console and any other caller of
// IntegrateAdaptive (the Python module): GuardWithFormula sets the request's guard and
// its roughness check. A cell's sides are taken exactly where the mapping rounds
// nothing there, so that a kink on a side (x = 0.5 on the unit square) is not in it.
//
// A cell (area A of the parameter square, g = f J) is trusted when
// - the bounds prove its error small: the rule's weights w add up to A, so for any c
//   |Q - I| = |sum w (g - c) - integral (g - c)| <= (sum |w| + A) V / 2, V what g can
//   vary by over the cell (the width of its range, or where g is Lipschitz h_u |g_u| +
//   h_v |g_v|, a term h |g'| replaced by M h^2 / 4 along a direction g is smooth in, M
//   the bound on g'' there: the rule is symmetric, so the linear term of g about the
//   cell's middle integrates exactly); trusted when that is at most the cell's
//   estimate, and it becomes the least error the run assumes; or
// - its nodes resolve f: nu = h M / (half the width of g's slope's range) is at most
//   kGuardNu along u and along v, h the widest gap between the Gauss nodes (the pair's
//   lower rule), M the bound on |g_uu| (|g_vv|). nu is h times the rate at which the slope
//   turns: for a wave of angular frequency w it is h w (kGuardNu = 3: two Gauss nodes,
//   four Kronrod nodes a period where they are sparsest), for a peak of width s about
//   1.6 h / s (a node within s of its top, which the pair's difference then shows). A
//   feature that no node reaches is narrower than h, and its curvature (at least its
//   height over s^2) makes nu large whatever the nodes saw. This is a test of sampling,
//   not a proof: the enclosures over-estimate M, which only makes it stricter, but they
//   can over-estimate the slope's range too.
// A cell whose nodes do not resolve f counts the bound of the first test as its error
// (proven, so accepted without a split to confirm it): where that is large the cell is
// split first, until its nodes reach what it holds; where it is small (a Gaussian's
// tail, 10^-400 of the integral) it stands.
// Where a kink, a step or an unbounded slope cuts the cell, the rule's own estimate is
// not taken at all: the cell counts the range bound above (for a kink the Lipschitz one)
// as its error, which halving shrinks, and says where; one whose argument moves along
// one direction alone is halved across that direction only. Where f is unbounded, an
// integrable singularity (SingularMass.h) counts |Q| and its mass of |g| as its error.
// Where f may be undefined, or unbounded without that decay, the cell has no bound: the
// guard narrows the place down within the cell, and where the flag survives to 2^-24 of
// the square's side the run stops, the integral may not exist; otherwise the cell is
// split.
//
// A cell the roughness check finds cut by a kink, a step or an unbounded slope (f
// bounded) takes the two-node rule: its bound is its error whatever a rule says, and
// that rule's positive weights make the factor (sum |w| / A + 1) / 2 exactly 1.
//
// Every cell's least error also covers the rounding of the input: each inexact decimal
// constant's half ulp (f changes by at most the analysis's delta) and each inexact corner
// coordinate's half ulp on the sides of B the cell lies on.
#pragma once

#include "formula/Valfxy.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/adaptive/CellGuard.h"

namespace quadint::adaptive {

inline constexpr long double kGuardNu = 3;

// A guard for the formula `tree` (compiled here; the tree is not kept). Its reasons use
// decimalSeparator in the coordinates. Raises only std::bad_alloc.
CellGuardFn FormulaGuard(const Valfxy::ElemDrzewa* tree, char decimalSeparator);

// The request's guard and its roughness check from one such guard: cells where f is
// not smooth take the two-node rule, their error the guard's bound (the same analysis
// serves both). A run the request serves at a time.
void GuardWithFormula(AdaptiveRequest& request, const Valfxy::ElemDrzewa* tree,
                      char decimalSeparator);

}  // namespace quadint::adaptive
