// The three bounds of CellBound.h. Cells are dyadic: centres and half-widths are exact
// doubles, so the cell balls and the scalings by 2^-level add no rounding.
#include "proof/CellBound.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "proof/CellBalls.h"

namespace quadint::proof {
namespace {

// A mag_t has a 30-bit mantissa, which a double holds whole, so in a double's normal range the
// bound is not loosened.
double Upper(const mag_t m) {
    return mag_get_d(m);
}

double Radius(arb_srcptr x) {
    return mag_get_d(arb_radref(x));
}

// Keeps the tighter of two enclosures of one number as their intersection.
void Intersect(Ball& value, const Ball& other, slong prec) {
    // Both balls enclose the same integral, so an empty intersection means a broken enclosure, and
    // going on would make the proof worthless.
    if (!arb_intersection(value.get(), value.get(), other.get(), prec))
        throw std::logic_error("two enclosures of one cell's integral do not meet");
}

// A failed check that exact ranges might pass.
bool MayPass(Fault f) {
    return f == Fault::DivisorMayVanish || f == Fault::LnMayFail || f == Fault::SqrtMayFail;
}

}  // namespace

CellEvaluator::CellEvaluator(const FormulaProgram& program)
    : evaluator_(program), ranges_(program), singular_(program) {
    // Along a line parallel to an axis the bilinear mapping is linear, and at a point it is
    // constant. These inputs are thus exact polynomials and never limit how many coefficients of
    // the result hold.
    x_.valid = y_.valid = pointX_.valid = pointY_.valid = kExact;
}

void CellEvaluator::Along(int direction, const Cell& cell, const Precision& p, slong length,
                          Series& g) {
    Ball xi, eta;
    CellBall(xi.get(), cell.xi, cell.levelXi);
    CellBall(eta.get(), cell.eta, cell.levelEta);
    Along(direction, cell, xi.get(), eta.get(), p, length, g);
}

// Expands about the whole extent given by xi and eta, so coefficient k of g encloses the k-th
// derivative over k! at each point of it. g.valid counts the coefficients that may be used; it can
// be less than `length`, and 0 comes with a fault.
void CellEvaluator::Along(int direction, const Cell& cell, arb_srcptr xi, arb_srcptr eta,
                          const Precision& p, slong length, Series& g) {
    const slong prec = p.prec;
    const PieceBalls& m = p.pieces[cell.piece];
    Ball value, slope;
    const auto map = [&](const std::array<Ball, 4>& k, Series& s) {
        Bilinear(value.get(), k, xi, eta, prec);
        BilinearSlope(slope.get(), k, direction, xi, eta, prec);
        arb_poly_set_coeff_arb(s.poly.get(), 0, value.get());
        arb_poly_set_coeff_arb(s.poly.get(), 1, slope.get());
        arb_poly_truncate(s.poly.get(), 2);
    };
    map(m.x, x_);
    map(m.y, y_);
    const Series* result = &evaluator_.Evaluate(x_, y_, p.constants, length, prec);
    // The fault may come only from balls that are too wide, so the formula is tried again with the
    // ranges. These are found at most once per cell and cover all of it, so they hold for a
    // segment inside it too.
    if (result->valid == 0 && MayPass(result->fault)) {
        if (!rangesReady_) {
            ranges_.Evaluate(p.exact[cell.piece], cell);
            rangesReady_ = true;
        }
        result = &evaluator_.Evaluate(x_, y_, p.constants, length, prec, &ranges_);
    }
    const Series& f = *result;
    if (f.valid == 0) {
        g.valid = 0;
        g.fault = f.fault;
        return;
    }
    // J is linear in each direction: its value over the extent is the constant term and j1 or j2
    // the exact slope, with no higher terms.
    Jacobian(value.get(), m.jacobian, xi, eta, prec);
    arb_poly_set_coeff_arb(jacobian_.get(), 0, value.get());
    arb_poly_set_coeff_arb(jacobian_.get(), 1, m.jacobian[direction == 0 ? 1 : 2].get());
    arb_poly_truncate(jacobian_.get(), 2);
    const slong n = std::min(f.valid, length);
    arb_poly_mullow(g.poly.get(), f.poly.get(), jacobian_.get(), n, prec);
    g.valid = n;
    g.fault = Fault::None;
    // A coefficient too large for a ball ends the series there.
    for (slong k = 0; k < n; ++k) {
        if (!arb_is_finite(g.Coefficient(k))) {
            g.valid = k;
            // With k > 0 the coefficients before the overflow remain usable: one still gives the
            // range bound, two the slope bound.
            if (k == 0) g.fault = Fault::NotFinite;
            break;
        }
    }
}

// g doubles as scratch for the two coordinates, so it must not be xi or eta, and after a false
// return it holds nothing of use. No second try with the ranges is made here.
bool CellEvaluator::AtPoint(const Precision& p, int piece, arb_srcptr xi, arb_srcptr eta,
                            arb_ptr g) {
    const slong prec = p.prec;
    const PieceBalls& m = p.pieces[static_cast<std::size_t>(piece)];
    Bilinear(g, m.x, xi, eta, prec);
    arb_poly_set_coeff_arb(pointX_.poly.get(), 0, g);
    Bilinear(g, m.y, xi, eta, prec);
    arb_poly_set_coeff_arb(pointY_.poly.get(), 0, g);
    const Series& f = evaluator_.Evaluate(pointX_, pointY_, p.constants, 1, prec);
    if (f.valid == 0) return false;
    Jacobian(g, m.jacobian, xi, eta, prec);
    arb_mul(g, g, f.Coefficient(0), prec);
    return arb_is_finite(g);
}

// Works on g_[direction], which must already hold the cell's series for `guess`, and may replace
// it with a longer one.
int CellEvaluator::ChooseOrder(int direction, const Cell& cell, const Precision& p, double target,
                               int guess, mag_t remainder) {
    const int level = direction == 0 ? cell.levelXi : cell.levelEta;
    const int other = direction == 0 ? cell.levelEta : cell.levelXi;
    Series& g = g_[direction];
    mag_t r;
    mag_init(r);
    int chosen = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 2; ++pass) {
        // Order n reads coefficient 2n and so needs 2n + 1 valid ones: 9 allow n up to 4, while 2
        // or fewer allow none.
        const auto top = static_cast<int>(std::min<slong>(guess, (g.valid - 1) / 2));
        bool met = false;
        for (int n = 1; n <= top; ++n) {
            // kappa_n |c_2n| (2h)^(2n+1) (2h_other), 2h = 2^(1 - level)
            arb_get_mag(r, g.Coefficient(2 * n));
            mag_mul(r, r, p.rules.Kappa(n));
            // With level 3, the other level 2 and n = 2 the exponent is 5 (-2) + (-1) = -11, that
            // is (1/4)^5 times 1/2.
            mag_mul_2exp_si(r, r, (2 * n + 1) * (1 - level) + (1 - other));
            const double bound = Upper(r);
            // The strict comparison keeps the lower order on a tie, and an infinite bound is never
            // chosen.
            if (bound < best) {
                best = bound;
                chosen = n;
                mag_set(remainder, r);
            }
            if (bound <= target) {
                chosen = n;
                mag_set(remainder, r);
                met = true;
                break;
            }
        }
        // The guess fell short and the series was not cut: try every order.
        if (met || pass == 1 || guess >= kMaxOrder || g.valid < 2 * guess + 1) break;
        // Reached only when the series has all 2 guess + 1 coefficients; one cut shorter would be
        // cut again. The new series stays in g_ for the later bounds.
        guess = kMaxOrder;
        Along(direction, cell, p, 2 * kMaxOrder + 1, g);
    }
    mag_clear(r);
    return best < std::numeric_limits<double>::infinity() ? chosen : 0;
}

// Sums over eta inside the sum over xi. One point without a finite value fails the whole rule, and
// `value` is then only a partial sum.
bool CellEvaluator::Rule(const Cell& cell, const Precision& p, int nXi, int nEta, Ball& value) {
    const slong prec = p.prec;
    Ball xi, eta, g, inner, centreXi, centreEta;
    arb_set_d(centreXi.get(), cell.xi);
    arb_set_d(centreEta.get(), cell.eta);
    arb_zero(value.get());
    for (int i = 0; i < nXi; ++i) {
        // Maps the node from [-1, 1] into the cell. The scaling is exact; the rounding of the sum
        // goes into the ball's radius, so the true node stays enclosed.
        arb_mul_2exp_si(xi.get(), p.rules.Node(nXi, i), -cell.levelXi);
        arb_add(xi.get(), xi.get(), centreXi.get(), prec);
        arb_zero(inner.get());
        for (int j = 0; j < nEta; ++j) {
            arb_mul_2exp_si(eta.get(), p.rules.Node(nEta, j), -cell.levelEta);
            arb_add(eta.get(), eta.get(), centreEta.get(), prec);
            if (!AtPoint(p, cell.piece, xi.get(), eta.get(), g.get())) return false;
            arb_addmul(inner.get(), g.get(), p.rules.Weight(nEta, j), prec);
        }
        arb_addmul(value.get(), inner.get(), p.rules.Weight(nXi, i), prec);
    }
    // The rules are on [-1, 1]: h times each.
    arb_mul_2exp_si(value.get(), value.get(), -cell.levelXi - cell.levelEta);
    return arb_is_finite(value.get());
}

// Tries the bounds from the costliest to the plainest and intersects those that exist; only a rule
// that meets the target ends the work early.
void CellEvaluator::Bound(const Cell& cell, const Precision& p, double target, int guessXi,
                          int guessEta, CellBound& out) {
    const slong prec = p.prec;
    const int lx = cell.levelXi, ly = cell.levelEta;
    // The area, 4 hXi hEta, as a power of 2.
    const slong areaExponent = 2 - lx - ly;
    // Must come before the first Along, which would otherwise reuse the ranges of the previous
    // cell.
    rangesReady_ = false;
    guessXi = std::clamp(guessXi, 1, kMaxOrder);
    guessEta = std::clamp(guessEta, 1, kMaxOrder);
    Along(0, cell, p, 2 * guessXi + 1, g_[0]);
    Along(1, cell, p, 2 * guessEta + 1, g_[1]);

    out.kind = BoundKind::None;
    // If both directions fail, xi's fault is reported; if neither does, this is Fault::None.
    out.fault = g_[0].valid == 0 ? g_[0].fault : g_[1].fault;
    out.orderXi = out.orderEta = 0;
    arb_indeterminate(out.value.get());
    double bestRadius = std::numeric_limits<double>::infinity();
    // out.value becomes the intersection, but the kind and the error parts are those of the single
    // bound with the smallest radius, so they can add up to more than the radius of out.value.
    const auto consider = [&](BoundKind kind, Ball& value, double errXi, double errEta,
                              double rounding) {
        const double radius = Radius(value.get());
        if (out.kind == BoundKind::None) {
            out.value = value;
        } else {
            Intersect(out.value, value, prec);
        }
        if (radius < bestRadius) {
            bestRadius = radius;
            out.kind = kind;
            out.errorXi = errXi;
            out.errorEta = errEta;
            out.rounding = rounding;
        }
    };

    // The rule.
    mag_t remainderXi, remainderEta;
    mag_init(remainderXi);
    mag_init(remainderEta);
    // Half the target for each direction keeps the sum of the two remainders within it.
    const int nXi = ChooseOrder(0, cell, p, target / 2, guessXi, remainderXi);
    const int nEta = nXi ? ChooseOrder(1, cell, p, target / 2, guessEta, remainderEta) : 0;
    if (nXi && nEta) {
        Ball value;
        if (Rule(cell, p, nXi, nEta, value)) {
            // Read before the remainders are added, while the radius still holds only rounding and
            // inexact inputs.
            const double rounding = Radius(value.get());
            arb_add_error_mag(value.get(), remainderXi);
            arb_add_error_mag(value.get(), remainderEta);
            consider(BoundKind::Rule, value, Upper(remainderXi), Upper(remainderEta), rounding);
            out.orderXi = static_cast<std::uint8_t>(nXi);
            out.orderEta = static_cast<std::uint8_t>(nEta);
        }
    }
    mag_clear(remainderXi);
    mag_clear(remainderEta);
    // The full radius counts, rounding included. With a target of 0 an inexact rule goes on to the
    // other bounds, which may still narrow it.
    if (out.kind == BoundKind::Rule && bestRadius <= target) return;

    // The slope bound.
    if (g_[0].valid >= 2 && g_[1].valid >= 2) {
        Ball centreXi, centreEta, value;
        arb_set_d(centreXi.get(), cell.xi);
        arb_set_d(centreEta.get(), cell.eta);
        if (AtPoint(p, cell.piece, centreXi.get(), centreEta.get(), value.get())) {
            arb_mul_2exp_si(value.get(), value.get(), areaExponent);
            const double rounding = Radius(value.get());
            // A r hXi / 2 = r 2^(1 - 2 lx - ly), and the same across.
            mag_t errXi, errEta;
            mag_init(errXi);
            mag_init(errEta);
            // Only the radius of the slope's enclosure counts, as its midpoint's linear part
            // integrates to 0. With lx = 1 and ly = 2 the area is 1/2 and hXi is 1/2, so the error
            // is r/8 = r 2^(1 - 2 - 2).
            mag_mul_2exp_si(errXi, arb_radref(g_[0].Coefficient(1)), 1 - 2 * lx - ly);
            mag_mul_2exp_si(errEta, arb_radref(g_[1].Coefficient(1)), 1 - lx - 2 * ly);
            arb_add_error_mag(value.get(), errXi);
            arb_add_error_mag(value.get(), errEta);
            if (arb_is_finite(value.get()))
                consider(BoundKind::Slope, value, Upper(errXi), Upper(errEta), rounding);
            mag_clear(errXi);
            mag_clear(errEta);
        }
    }

    // Lipschitz along one direction only: slope along it, range across.
    for (int along = 0; along < 2; ++along) {
        const int across = 1 - along;
        // Goes on only if g has a slope enclosure along this direction and just a range across;
        // with slopes both ways the slope bound above applies.
        if (g_[along].valid < 2 || g_[across].valid >= 2 || g_[across].valid < 1) continue;
        Ball xi, eta, value;
        CellBall(xi.get(), cell.xi, lx);
        CellBall(eta.get(), cell.eta, ly);
        // Shrinks the extent along this direction to the centre, leaving a segment across the
        // cell. It goes into line_, so that both series in g_ stay intact.
        arb_set_d(along == 0 ? xi.get() : eta.get(), along == 0 ? cell.xi : cell.eta);
        Along(across, cell, xi.get(), eta.get(), p, 1, line_);
        if (line_.valid < 1) continue;
        arb_mul_2exp_si(value.get(), line_.Coefficient(0), areaExponent);
        const double rangePart = Radius(value.get());
        mag_t slopePart;
        mag_init(slopePart);
        const int levelAlong = along == 0 ? lx : ly;
        mag_mul_2exp_si(slopePart, arb_radref(g_[along].Coefficient(1)), 1 - lx - ly - levelAlong);
        arb_add_error_mag(value.get(), slopePart);
        const double slopeError = Upper(slopePart);
        mag_clear(slopePart);
        if (arb_is_finite(value.get())) {
            consider(BoundKind::Range, value, along == 0 ? slopeError : rangePart,
                     along == 0 ? rangePart : slopeError, 0);
        }
    }

    // The range bound.
    if (g_[0].valid >= 1 && g_[1].valid >= 1) {
        Ball range;
        // Coefficient 0 of either series encloses the range of g over the same cell, computed with
        // different slopes, so the two must meet.
        if (!arb_intersection(range.get(), g_[0].Coefficient(0), g_[1].Coefficient(0), prec))
            throw std::logic_error("two enclosures of one range do not meet");
        arb_mul_2exp_si(range.get(), range.get(), areaExponent);
        // The range does not tell which direction causes the width, so each is charged half.
        const double half = Radius(range.get()) / 2;
        consider(BoundKind::Range, range, half, half, 0);
    }
    Singular(cell, p, out);
}

void CellEvaluator::Singular(const Cell& cell, const Precision& p, CellBound& out) {
    // Runs only where no other bound was found, and not for a fault that already proves f
    // undefined.
    if (out.kind != BoundKind::None || ProvesUndefined(out.fault)) return;
    if (!rangesReady_) {
        ranges_.Evaluate(p.exact[cell.piece], cell);
        rangesReady_ = true;
    }
    SingularBound singular;
    // On failure `out` keeps its indeterminate value, kind None and the earlier fault.
    if (!singular_.Bound(cell, p, ranges_, singular)) return;
    out.value = singular.value;
    out.kind = BoundKind::Singular;
    out.fault = Fault::None;
    // If the singular curve counts across both directions, each gets the whole radius, not half: a
    // radius of 0.25 gives 0.25 and 0.25.
    const double mass = Radius(out.value.get());
    out.errorXi = singular.acrossXi ? mass : 0;
    out.errorEta = singular.acrossEta ? mass : 0;
    out.rounding = 0;
}

void CellEvaluator::RangeBound(const Cell& cell, const Precision& p, CellBound& out) {
    rangesReady_ = false;
    // One coefficient is enough, and the direction does not matter, since coefficient 0 is the
    // range over the cell either way.
    Along(0, cell, p, 1, g_[0]);
    out.orderXi = out.orderEta = 0;
    if (g_[0].valid == 0) {
        out.kind = BoundKind::None;
        out.fault = g_[0].fault;
        arb_indeterminate(out.value.get());
        Singular(cell, p, out);
        return;
    }
    out.kind = BoundKind::Range;
    out.fault = Fault::None;
    // Multiplies by the area: levels 1 and 2 give 2^(2 - 1 - 2) = 1/2, the area of a cell 1 by
    // 1/2.
    arb_mul_2exp_si(out.value.get(), g_[0].Coefficient(0), 2 - cell.levelXi - cell.levelEta);
    out.errorXi = out.errorEta = Radius(out.value.get()) / 2;
    out.rounding = 0;
}

}  // namespace quadint::proof
