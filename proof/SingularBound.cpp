// The forms of SingularBound.h, value by value. Throughout r is in (0, 1], L = 1 - ln r
// >= 1 and lambda = -ln r = L - 1 in [0, L); so r^a <= r^a' for a >= a', L^k <= L^k' for
// k <= k', and a constant c is at most |c| L. Every A and B is kept as an exact number:
// A rounded up, B rounded down. In each geometry:
//
// - u + w, u - w: |u +- w| <= Au r^au L^ku + Aw r^aw L^kw <= (Au + Aw) r^min(a) L^max(k);
//   where u and +-w have one sign, |u +- w| >= max(|u|, |w|), so either minorant holds,
//   and at a point, for minorants along t and along tau with b, b' >= 0,
//   max(B |t - t*|^b, B' |tau - tau*|^b') >= min(B, B') r^max(b, b').
// - u w: the products; u / w: Au r^au L^ku / (Bw r^bw), and Bu r^bu / (Aw r^aw) where
//   w's majorant has no L.
// - LN u, u > 0 (u >= 0 and a minorant): ln u <= ln Au - au lambda + ku ln L
//   <= (|ln Au| + |au| + ku) L, and -ln u <= -ln Bu + bu lambda <= (|ln Bu| + |bu|) L, so
//   |ln u| <= C L with C the larger.
// - SQRT u, u >= 0: the square roots of both forms. ABS, negation: the same forms.
// - EXP u where u <= 0: at most 1. SIN, COS: at most 1. ARCTG: at most pi/2 < 2.
// - u / ABS(u) (a step): 1 in absolute value off the curve, where u's minorant proves
//   u != 0.
// - A value with a finite range over the whole (closed) cell: A = its largest |.|; a
//   minorant B = its least |.| where the range leaves out 0, else, along t, where its
//   derivative along t keeps one sign, m |t - t*| with itself as the centre.
//
// The area at a point: let t*(tau) be the centre along t, with |dt*/dtau| <= alpha =
// sup |h_tau| / inf |h_t| (h the centre; implicit function), and tau*(t) the centre along
// tau, |dtau*/dt| <= beta. Where alpha beta < 1 the two curves meet at one (t0, tau0) (a
// contraction of [0, 1]^2), and r <= s gives |t - t0| <= s + alpha |tau - tau0| and
// |tau - tau0| <= s + beta |t - t0|, so |t - t0| <= s (1 + alpha) / (1 - alpha beta) and
// the same for tau: the area is at most K s^2, K = 4 (1 + alpha)(1 + beta) / (1 -
// alpha beta)^2. For phi(r) = r^a L^k decreasing (a <= 0; a larger a is replaced by 0 as
// r <= 1), the integral of phi(r) over the cell is phi(1) mu(1) - int mu phi' <= phi(1)
// (1 - K) + 2 K int_0^1 s phi(s) ds <= 2 K I(a + 1, k), mu(s) the area where r <= s.
#include "proof/SingularBound.h"

#include <arb_hypgeom.h>

#include <algorithm>
#include <cmath>

#include "proof/CellBalls.h"

namespace quadint::proof {
namespace {

using Form = SingularBounder::Form;
using Centres = SingularBounder::Centres;
using Sign = SingularBounder::Sign;
constexpr int kNone = SingularBounder::kNone;

// x replaced by its upper bound, exactly; false when that is not finite.
bool Up(arb_ptr x, slong prec) {
    Arf t;
    arb_get_ubound_arf(t.get(), x, prec);
    if (!arf_is_finite(t.get())) return false;
    arb_set_arf(x, t.get());
    return true;
}

// x replaced by its lower bound, exactly; false unless that is finite and > 0.
bool DownPositive(arb_ptr x, slong prec) {
    Arf t;
    arb_get_lbound_arf(t.get(), x, prec);
    if (!arf_is_finite(t.get()) || arf_sgn(t.get()) <= 0) return false;
    arb_set_arf(x, t.get());
    return true;
}

// Two parts of one form must rest on the same centres.
bool Merge(int& centre, int other) {
    if (other == kNone) return true;
    if (centre == kNone) centre = other;
    return centre == other;
}

bool Merge(Centres& c, const Centres& other) {
    return Merge(c.alongXi, other.alongXi) && Merge(c.alongEta, other.alongEta);
}

void Normalise(Form& f) {
    if (f.a == 0 && f.k == 0) f.upperCentres = {};
    if (!f.hasLower || f.b == 0) f.lowerCentres = {};
}

// The better of two minorants: the smaller power, then the larger constant.
void TakeLower(Form& out, const Ball& lower, double b, const Centres& centres) {
    if (out.hasLower && (out.b < b || (out.b == b && arb_ge(out.lower.get(), lower.get())))) return;
    out.hasLower = true;
    out.lower = lower;
    out.b = b;
    out.lowerCentres = centres;
}

void TakeLower(Form& out, const Form& from) {
    if (from.ok && from.hasLower) TakeLower(out, from.lower, from.b, from.lowerCentres);
}

void SetUpper(Form& f, double value) {
    arb_set_d(f.upper.get(), value);
    f.a = f.k = 0;
    f.upperCentres = {};
}

// What an operation's sign is, from its operands'.
Sign SignOf(NodeKind kind, Sign u, Sign w) {
    Sign out;
    switch (kind) {
        case NodeKind::Add:
            out = {u.nonnegative && w.nonnegative, u.nonpositive && w.nonpositive};
            break;
        case NodeKind::Sub:
            out = {u.nonnegative && w.nonpositive, u.nonpositive && w.nonnegative};
            break;
        case NodeKind::Neg:
            out = {u.nonpositive, u.nonnegative};
            break;
        case NodeKind::Mul:
        case NodeKind::Div:
            out = {(u.nonnegative && w.nonnegative) || (u.nonpositive && w.nonpositive),
                   (u.nonnegative && w.nonpositive) || (u.nonpositive && w.nonnegative)};
            break;
        case NodeKind::Square:
        case NodeKind::Abs:
        case NodeKind::Sqrt:
            out = {true, u.nonnegative && u.nonpositive};  // 0 where u is 0
            break;
        case NodeKind::Exp:
            out = {true, false};
            break;
        case NodeKind::Arctg:
        case NodeKind::Sign:
            out = u;
            break;
        case NodeKind::Zero:
            out = {true, true};
            break;
        default:
            break;
    }
    return out;
}

// The form of an operation from its operands' forms in one geometry.
Form Rule(NodeKind kind, const Form& u, const Form* w, Sign su, Sign sw, slong prec) {
    Form out;
    if (!u.ok || (w && !w->ok)) return out;
    switch (kind) {
        case NodeKind::Add:
        case NodeKind::Sub: {
            out.upperCentres = u.upperCentres;
            if (!Merge(out.upperCentres, w->upperCentres)) return out;
            arb_add(out.upper.get(), u.upper.get(), w->upper.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = std::min(u.a, w->a);
            out.k = std::max(u.k, w->k);
            const Sign s = SignOf(kind, su, sw);
            if (s.nonnegative || s.nonpositive) {
                TakeLower(out, u);
                TakeLower(out, *w);
            }
            break;
        }
        case NodeKind::Neg:
        case NodeKind::Abs:
            out = u;
            break;
        case NodeKind::Mul:
        case NodeKind::Square: {
            const Form& v = kind == NodeKind::Square ? u : *w;
            out.upperCentres = u.upperCentres;
            if (!Merge(out.upperCentres, v.upperCentres)) return out;
            arb_mul(out.upper.get(), u.upper.get(), v.upper.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = u.a + v.a;
            out.k = u.k + v.k;
            out.lowerCentres = u.lowerCentres;
            if (u.hasLower && v.hasLower && Merge(out.lowerCentres, v.lowerCentres)) {
                arb_mul(out.lower.get(), u.lower.get(), v.lower.get(), prec);
                out.hasLower = DownPositive(out.lower.get(), prec);
                out.b = u.b + v.b;
            }
            break;
        }
        case NodeKind::Div: {
            if (!w->hasLower) return out;  // the divisor may vanish off the curve
            out.upperCentres = u.upperCentres;
            if (!Merge(out.upperCentres, w->lowerCentres)) return out;
            arb_div(out.upper.get(), u.upper.get(), w->lower.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = u.a - w->b;
            out.k = u.k;
            out.lowerCentres = u.lowerCentres;
            if (u.hasLower && w->k == 0 && Merge(out.lowerCentres, w->upperCentres)) {
                arb_div(out.lower.get(), u.lower.get(), w->upper.get(), prec);
                out.hasLower = DownPositive(out.lower.get(), prec);
                out.b = u.b - w->a;
            }
            break;
        }
        case NodeKind::Ln: {
            if (!su.nonnegative || !u.hasLower) return out;  // u > 0 off the curve
            out.upperCentres = u.upperCentres;
            if (!Merge(out.upperCentres, u.lowerCentres)) return out;
            Ball above, below, term;
            arb_log(above.get(), u.upper.get(), prec);
            arb_abs(above.get(), above.get());
            arb_set_d(term.get(), std::abs(u.a) + u.k);
            arb_add(above.get(), above.get(), term.get(), prec);
            arb_log(below.get(), u.lower.get(), prec);
            arb_abs(below.get(), below.get());
            arb_set_d(term.get(), std::abs(u.b));
            arb_add(below.get(), below.get(), term.get(), prec);
            if (!Up(above.get(), prec) || !Up(below.get(), prec)) return out;
            arb_max(out.upper.get(), above.get(), below.get(), prec);
            out.a = 0;
            out.k = 1;
            break;
        }
        case NodeKind::Sqrt:
            if (!su.nonnegative) return out;
            out = u;
            arb_sqrt(out.upper.get(), u.upper.get(), prec);
            if (!Up(out.upper.get(), prec)) return Form{};
            out.a = u.a / 2;
            out.k = u.k / 2;
            if (u.hasLower) {
                arb_sqrt(out.lower.get(), u.lower.get(), prec);
                out.hasLower = DownPositive(out.lower.get(), prec);
                out.b = u.b / 2;
            }
            break;
        case NodeKind::Exp:
            if (!su.nonpositive) return out;
            SetUpper(out, 1);
            break;
        case NodeKind::Sin:
        case NodeKind::Cos:
            SetUpper(out, 1);
            break;
        case NodeKind::Arctg:
            SetUpper(out, 2);
            break;
        case NodeKind::Zero:
            SetUpper(out, 0);
            break;
        case NodeKind::Sign:
            // 1 in absolute value wherever u != 0, which u's minorant proves off the curve.
            if (!u.hasLower) return out;
            SetUpper(out, 1);
            TakeLower(out, out.upper, 0, {});
            break;
        default:
            return out;
    }
    out.ok = true;
    return out;
}

// The zero form of an operation (see the top), where its operands' give one; for a
// quotient, also the majorant it gives where the regular one fails or is worse.
void ZeroRule(NodeKind kind, const Form& u, const Form* w, slong prec, Form& out) {
    const auto set = [&](const Ball& zero, double z, const Centres& c) {
        out.vanishes = z > 0;
        out.zero = zero;
        out.z = z;
        out.zeroCentres = c;
        if (!out.vanishes) out.zeroCentres = {};
    };
    Ball t;
    switch (kind) {
        case NodeKind::Neg:
        case NodeKind::Abs:
        case NodeKind::Sin:    // |sin u| <= |u|
        case NodeKind::Arctg:  // |atan u| <= |u|
            if (u.vanishes) set(u.zero, u.z, u.zeroCentres);
            break;
        case NodeKind::Add:
        case NodeKind::Sub: {
            Centres c = u.zeroCentres;
            if (!u.vanishes || !w->vanishes || !Merge(c, w->zeroCentres)) break;
            arb_add(t.get(), u.zero.get(), w->zero.get(), prec);
            if (Up(t.get(), prec)) set(t, std::min(u.z, w->z), c);
            break;
        }
        case NodeKind::Square:
            if (!u.vanishes) break;
            arb_mul(t.get(), u.zero.get(), u.zero.get(), prec);
            if (Up(t.get(), prec)) set(t, 2 * u.z, u.zeroCentres);
            break;
        case NodeKind::Sqrt:
            if (!u.vanishes || !out.ok) break;
            arb_sqrt(t.get(), u.zero.get(), prec);
            if (Up(t.get(), prec)) set(t, u.z / 2, u.zeroCentres);
            break;
        case NodeKind::Mul: {
            // A vanishing factor times a bounded one, or two vanishing factors.
            const auto bounded = [](const Form& f) { return f.ok && f.a == 0 && f.k == 0; };
            if (u.vanishes && w->vanishes) {
                Centres c = u.zeroCentres;
                if (!Merge(c, w->zeroCentres)) break;
                arb_mul(t.get(), u.zero.get(), w->zero.get(), prec);
                if (Up(t.get(), prec)) set(t, u.z + w->z, c);
            } else if (u.vanishes && bounded(*w)) {
                arb_mul(t.get(), u.zero.get(), w->upper.get(), prec);
                if (Up(t.get(), prec)) set(t, u.z, u.zeroCentres);
            } else if (w->vanishes && bounded(u)) {
                arb_mul(t.get(), w->zero.get(), u.upper.get(), prec);
                if (Up(t.get(), prec)) set(t, w->z, w->zeroCentres);
            }
            break;
        }
        case NodeKind::Div: {
            // Zu r^z / (Bw r^bw): a majorant, and a zero form where z > bw.
            if (!u.vanishes || !w->ok || !w->hasLower) break;
            Centres c = u.zeroCentres;
            if (!Merge(c, w->lowerCentres)) break;
            arb_div(t.get(), u.zero.get(), w->lower.get(), prec);
            if (!Up(t.get(), prec)) break;
            const double a = u.z - w->b;
            if (!out.ok || a > out.a || (a == out.a && out.k > 0)) {
                out.ok = true;
                out.upper = t;
                out.a = a;
                out.k = 0;
                out.upperCentres = c;
            }
            if (a > 0) set(t, a, c);
            break;
        }
        default:
            break;
    }
}

// The forms of an operation: the rules above, then what zero forms add.
Form Forms(NodeKind kind, const Form& u, const Form* w, Sign su, Sign sw, slong prec) {
    Form out = Rule(kind, u, w, su, sw, prec);
    if (u.ok && (!w || w->ok)) ZeroRule(kind, u, w, prec, out);
    if (!out.ok) return out;
    out.borrowed = u.borrowed || (w && w->borrowed);
    out.curve = u.curve;
    if (w) Merge(out.curve, w->curve);  // a conflict keeps u's: a guide for the cut only
    Merge(out.curve, out.upperCentres);
    Merge(out.curve, out.lowerCentres);
    Normalise(out);
    return out;
}

// At a point: a minorant along xi of one operand and one along eta of the other.
void PointLower(const Form& alongXi, const Form& alongEta, Form& out, slong prec) {
    if (!alongXi.ok || !alongEta.ok || !alongXi.hasLower || !alongEta.hasLower) return;
    if (alongXi.b < 0 || alongEta.b < 0) return;
    Ball lower;
    arb_min(lower.get(), alongXi.lower.get(), alongEta.lower.get(), prec);
    if (!DownPositive(lower.get(), prec)) return;
    const Centres centres{alongXi.lowerCentres.alongXi, alongEta.lowerCentres.alongEta};
    TakeLower(out, lower, std::max(alongXi.b, alongEta.b), centres);
    Merge(out.curve, centres);
    Normalise(out);
}

// What a value's range over the closed cell and its derivatives add to its forms and
// sign (see the top). `slopes`: its derivative along xi and eta, where known.
void FromRange(const Series& s, const Interval* exact, bool nonnegativeByForm,
               const std::array<const Series*, 2>& slopes, const std::array<double, 2>& widths,
               const std::array<bool, 2>& vanishes, int self, slong prec,
               std::array<Form, 3>& forms, Sign& sign) {
    if (nonnegativeByForm) sign.nonnegative = true;
    if (s.valid < 1 || !arb_is_finite(s.Coefficient(0))) return;
    arb_srcptr c0 = s.Coefficient(0);
    Ball range;
    arb_set(range.get(), c0);
    if (exact && exact->valid) {
        Ball e;
        IntervalBall(e.get(), *exact, prec);
        if (!arb_intersection(range.get(), range.get(), e.get(), prec)) arb_set(range.get(), c0);
    }
    const bool exactLow = exact && exact->valid && fmpq_sgn(exact->low.get()) >= 0;
    const bool exactHigh = exact && exact->valid && fmpq_sgn(exact->high.get()) <= 0;
    sign.nonnegative = sign.nonnegative || arb_is_nonnegative(range.get()) || exactLow;
    sign.nonpositive = sign.nonpositive || arb_is_nonpositive(range.get()) || exactHigh;
    Ball upper, lower;
    arb_abs(upper.get(), range.get());
    if (!Up(upper.get(), prec)) return;
    arb_abs(lower.get(), range.get());
    const bool bounded = !arb_contains_zero(range.get()) && DownPositive(lower.get(), prec);
    // Monotone along d and 0 in every row across it: |h| <= M w |t - t*|, t* its root.
    std::array<Ball, 2> zero;
    std::array<bool, 2> vanishing{};
    for (std::size_t d = 0; d < 2; ++d) {
        const Series* slope = slopes[d];
        if (!vanishes[d] || !slope || slope->valid < 2 || arb_contains_zero(slope->Coefficient(1)))
            continue;
        Ball w;
        arb_set_d(w.get(), widths[d]);
        arb_abs(zero[d].get(), slope->Coefficient(1));
        arb_mul(zero[d].get(), zero[d].get(), w.get(), prec);
        vanishing[d] = Up(zero[d].get(), prec);
    }
    for (int g = 0; g < 3; ++g) {
        Form& f = forms[static_cast<std::size_t>(g)];
        f.ok = true;
        f.borrowed = false;
        f.upper = upper;
        f.a = f.k = 0;
        f.upperCentres = {};
        if (bounded) {
            TakeLower(f, lower, 0, {});
        } else if (g < 2) {
            const Series* slope = slopes[static_cast<std::size_t>(g)];
            if (slope && slope->valid >= 2 && !arb_contains_zero(slope->Coefficient(1))) {
                // |h| >= m w |t - t*|: itself the centre.
                Ball m, w;
                arb_set_d(w.get(), widths[static_cast<std::size_t>(g)]);
                arb_abs(m.get(), slope->Coefficient(1));
                arb_mul(m.get(), m.get(), w.get(), prec);
                if (DownPositive(m.get(), prec)) {
                    Centres c;
                    (g == 0 ? c.alongXi : c.alongEta) = self;
                    TakeLower(f, m, 1, c);
                    Merge(f.curve, c);
                }
            }
        }
        // A zero form the operands gave is kept: its centre is the one other values share.
        const int d = g < 2 ? g : vanishing[0] ? 0 : 1;
        if (!f.vanishes && vanishing[static_cast<std::size_t>(d)]) {
            f.vanishes = true;
            f.zero = zero[static_cast<std::size_t>(d)];
            f.z = 1;
            f.zeroCentres = {};
            (d == 0 ? f.zeroCentres.alongXi : f.zeroCentres.alongEta) = self;
        }
        Normalise(f);
    }
}

// I(a, k) = e^c c^-(k+1) Gamma(k + 1, c), c = a + 1 > 0.
void MassIntegral(arb_ptr out, double a, double k, slong prec) {
    Ball c, s, g, power;
    arb_set_d(c.get(), a + 1);
    if (k == 0) {
        arb_inv(out, c.get(), prec);
        return;
    }
    arb_set_d(s.get(), k + 1);
    arb_hypgeom_gamma_upper(g.get(), s.get(), c.get(), 0, prec);
    arb_pow(power.get(), c.get(), s.get(), prec);
    arb_exp(out, c.get(), prec);
    arb_mul(out, out, g.get(), prec);
    arb_div(out, out, power.get(), prec);
}

}  // namespace

SingularBounder::SingularBounder(const FormulaProgram& program)
    : program_(program), forms_(program.instructions().size()), signs_(forms_.size()) {
    for (int d = 0; d < 2; ++d) {
        values_[static_cast<std::size_t>(d)].resize(forms_.size());
        for (auto& side : edges_[static_cast<std::size_t>(d)]) side.resize(forms_.size());
        for (auto& s : xEdge_[static_cast<std::size_t>(d)]) s.valid = kExact;
        for (auto& s : yEdge_[static_cast<std::size_t>(d)]) s.valid = kExact;
        x_[static_cast<std::size_t>(d)].valid = y_[static_cast<std::size_t>(d)].valid = kExact;
    }
}

arb_srcptr SingularBounder::Slope(int centre, int direction) const {
    const auto d = static_cast<std::size_t>(direction);
    if (centre == kX) return x_[d].Coefficient(1);
    if (centre == kY) return y_[d].Coefficient(1);
    if (centre < 0) return nullptr;
    const Series& s = values_[d][static_cast<std::size_t>(centre)];
    return s.valid >= 2 ? s.Coefficient(1) : nullptr;
}

bool SingularBounder::CurveSlope(int centre, int direction, const std::array<double, 2>& widths,
                                 slong prec, Ball& slope) const {
    // sup |h_tau| / inf |h_t|, h_t = h_xi wXi and h_tau = h_eta wEta along xi.
    arb_srcptr along = Slope(centre, direction);
    arb_srcptr across = Slope(centre, 1 - direction);
    if (!along || !across || arb_contains_zero(along)) return false;
    Ball low, high, w;
    arb_abs(low.get(), along);
    arb_set_d(w.get(), widths[static_cast<std::size_t>(direction)]);
    arb_mul(low.get(), low.get(), w.get(), prec);
    if (!DownPositive(low.get(), prec)) return false;
    arb_abs(high.get(), across);
    arb_set_d(w.get(), widths[static_cast<std::size_t>(1 - direction)]);
    arb_mul(high.get(), high.get(), w.get(), prec);
    if (!Up(high.get(), prec)) return false;
    arb_div(slope.get(), high.get(), low.get(), prec);
    return Up(slope.get(), prec);
}

bool SingularBounder::PointArea(const Centres& centres, const std::array<double, 2>& widths,
                                slong prec, Ball& k) const {
    // alpha for the centre along t, beta the same the other way round.
    Ball ratio[2];
    if (!CurveSlope(centres.alongXi, 0, widths, prec, ratio[0]) ||
        !CurveSlope(centres.alongEta, 1, widths, prec, ratio[1]))
        return false;
    // K = 4 (1 + alpha)(1 + beta) / (1 - alpha beta)^2
    Ball product, gap, one;
    arb_one(one.get());
    arb_mul(product.get(), ratio[0].get(), ratio[1].get(), prec);
    arb_sub(gap.get(), one.get(), product.get(), prec);
    if (!arb_is_positive(gap.get())) return false;
    arb_add(ratio[0].get(), ratio[0].get(), one.get(), prec);
    arb_add(ratio[1].get(), ratio[1].get(), one.get(), prec);
    arb_mul(k.get(), ratio[0].get(), ratio[1].get(), prec);
    arb_mul_2exp_si(k.get(), k.get(), 2);
    arb_div(k.get(), k.get(), gap.get(), prec);
    arb_div(k.get(), k.get(), gap.get(), prec);
    return Up(k.get(), prec);
}

bool SingularBounder::Bound(const Cell& cell, const Precision& p, const RangeOracle& ranges,
                            SingularBound& out) {
    const slong prec = p.prec;
    const PieceBalls& m = p.pieces[cell.piece];
    Ball xi, eta, value, slope;
    CellBall(xi.get(), cell.xi, cell.levelXi);
    CellBall(eta.get(), cell.eta, cell.levelEta);
    const std::array<double, 2> widths{2 * HalfWidth(cell.levelXi), 2 * HalfWidth(cell.levelEta)};
    const std::vector<Instruction>& program = program_.instructions();

    // The program on series of x and y: every value's, by instruction.
    const auto run = [&](const Series& x, const Series& y, slong length,
                         std::vector<Series>& values) {
        const auto read = [&](const Operand& o) -> const Series& {
            switch (o.source) {
                case Operand::Source::Register:
                    return values[o.instruction];
                case Operand::Source::Constant:
                    return p.constants[o.index];
                case Operand::Source::X:
                    return x;
                case Operand::Source::Y:
                    break;
            }
            return y;
        };
        for (std::size_t i = 0; i < program.size(); ++i) {
            const Instruction& ins = program[i];
            const bool binary = IsBinaryKind(ins.kind);
            ApplyOperation(ins.kind, ins.nonnegative, read(ins.a), binary ? &read(ins.b) : nullptr,
                           values[i], length, prec, &ranges.Range(ins.a),
                           binary ? &ranges.Range(ins.b) : nullptr);
        }
    };
    // Every value's series along each direction over the whole cell, and its values on
    // the cell's two edges across that direction.
    for (int d = 0; d < 2; ++d) {
        const auto sd = static_cast<std::size_t>(d);
        for (auto [k, s] : {std::pair{&m.x, &x_[sd]}, std::pair{&m.y, &y_[sd]}}) {
            Bilinear(value.get(), *k, xi.get(), eta.get(), prec);
            BilinearSlope(slope.get(), *k, d, xi.get(), eta.get(), prec);
            arb_poly_set_coeff_arb(s->poly.get(), 0, value.get());
            arb_poly_set_coeff_arb(s->poly.get(), 1, slope.get());
            arb_poly_truncate(s->poly.get(), 2);
        }
        run(x_[sd], y_[sd], 2, values_[sd]);
        for (std::size_t side = 0; side < 2; ++side) {
            Ball edgeXi, edgeEta;
            arb_set(edgeXi.get(), xi.get());
            arb_set(edgeEta.get(), eta.get());
            const double sign = side == 0 ? -1 : 1;
            if (d == 0) {
                arb_set_d(edgeXi.get(), cell.xi + sign * HalfWidth(cell.levelXi));
            } else {
                arb_set_d(edgeEta.get(), cell.eta + sign * HalfWidth(cell.levelEta));
            }
            Bilinear(value.get(), m.x, edgeXi.get(), edgeEta.get(), prec);
            arb_poly_set_coeff_arb(xEdge_[sd][side].poly.get(), 0, value.get());
            Bilinear(value.get(), m.y, edgeXi.get(), edgeEta.get(), prec);
            arb_poly_set_coeff_arb(yEdge_[sd][side].poly.get(), 0, value.get());
            run(xEdge_[sd][side], yEdge_[sd][side], 1, edges_[sd][side]);
        }
    }
    // A value vanishes in every row across d where it has no one sign on both edges.
    const auto changesSign = [](const Series& low, const Series& high) {
        if (low.valid < 1 || high.valid < 1) return false;
        arb_srcptr a = low.Coefficient(0);
        arb_srcptr b = high.Coefficient(0);
        return (arb_is_nonpositive(a) && arb_is_nonnegative(b)) ||
               (arb_is_nonnegative(a) && arb_is_nonpositive(b));
    };
    const auto vanishesOf = [&](const std::array<std::array<Series, 2>, 2>& edge) {
        return std::array<bool, 2>{changesSign(edge[0][0], edge[0][1]),
                                   changesSign(edge[1][0], edge[1][1])};
    };

    // The operands' forms: X, Y and constants from their ranges.
    std::array<Form, 3> xForms, yForms, constantForms;
    Sign xSign, ySign, constantSign;
    FromRange(x_[0], &ranges.Range({Operand::Source::X, 0, 0}), false, {&x_[0], &x_[1]}, widths,
              vanishesOf(xEdge_), kX, prec, xForms, xSign);
    FromRange(y_[0], &ranges.Range({Operand::Source::Y, 0, 0}), false, {&y_[0], &y_[1]}, widths,
              vanishesOf(yEdge_), kY, prec, yForms, ySign);
    const auto formsOf = [&](const Operand& o, Sign& sign) -> const std::array<Form, 3>& {
        switch (o.source) {
            case Operand::Source::Register:
                sign = signs_[o.instruction];
                return forms_[o.instruction];
            case Operand::Source::Constant:
                constantForms = {};
                constantSign = {};
                FromRange(p.constants[o.index], &ranges.Range(o), false, {nullptr, nullptr}, widths,
                          {}, kNone, prec, constantForms, constantSign);
                sign = constantSign;
                return constantForms;
            case Operand::Source::X:
                sign = xSign;
                return xForms;
            case Operand::Source::Y:
                break;
        }
        sign = ySign;
        return yForms;
    };

    for (std::size_t i = 0; i < program.size(); ++i) {
        const Instruction& ins = program[i];
        const bool binary = IsBinaryKind(ins.kind);
        Sign su, sw;
        // Copies: a constant operand's forms are made afresh for each read.
        const std::array<Form, 3> u = formsOf(ins.a, su);
        const std::array<Form, 3> w = binary ? formsOf(ins.b, sw) : std::array<Form, 3>{};
        std::array<Form, 3> result;
        for (std::size_t g = 0; g < 3; ++g)
            result[g] = Forms(ins.kind, u[g], binary ? &w[g] : nullptr, su, sw, prec);
        Sign sign = SignOf(ins.kind, su, sw);
        if ((ins.kind == NodeKind::Add || ins.kind == NodeKind::Sub) &&
            (sign.nonnegative || sign.nonpositive) && result[kPoint].ok) {
            PointLower(u[kAlongXi], w[kAlongEta], result[kPoint], prec);
            PointLower(w[kAlongXi], u[kAlongEta], result[kPoint], prec);
        }
        const Operand self{Operand::Source::Register, ins.out, static_cast<std::uint32_t>(i)};
        const std::array<bool, 2> vanishes{changesSign(edges_[0][0][i], edges_[0][1][i]),
                                           changesSign(edges_[1][0][i], edges_[1][1][i])};
        FromRange(values_[0][i], &ranges.Range(self), ins.nonnegative,
                  {&values_[0][i], &values_[1][i]}, widths, vanishes, static_cast<int>(i), prec,
                  result, sign);
        // A bound |v| <= A holds wherever v is defined, whichever geometry proved it and
        // that v is defined off a curve: it holds in the other geometries too (a step
        // along x times one along y, SIN(1/X) where only x sees the pole).
        for (const Form& bounded : result) {
            if (!bounded.ok || bounded.a != 0 || bounded.k != 0) continue;
            for (Form& f : result) {
                if (f.ok) continue;
                f.ok = f.borrowed = true;
                f.upper = bounded.upper;
                f.curve = bounded.curve;
            }
            break;
        }
        forms_[i] = std::move(result);
        signs_[i] = sign;
    }

    Sign gSign;
    const std::array<Form, 3> g = formsOf(program_.result(), gSign);
    // The mass in each geometry: area A sup J times 2 I(a, k) or 2 K I(a + 1, k), the
    // area 4 hXi hEta = 2^(2 - levelXi - levelEta).
    Ball jacobian, best;
    Jacobian(jacobian.get(), m.jacobian, xi.get(), eta.get(), prec);
    int chosen = -1;
    // A geometry's own bound first: a borrowed one says nothing of where to cut.
    for (int pass = 0; pass < 2 && chosen < 0; ++pass)
        for (int geometry = 0; geometry < 3; ++geometry) {
            const Form& f = g[static_cast<std::size_t>(geometry)];
            if (!f.ok || f.borrowed != (pass == 1)) continue;
            Ball mass;
            if (f.a == 0 && f.k == 0) {
                arb_set_d(mass.get(), 0.5);  // bounded: area A sup J
            } else if (geometry < kPoint) {
                if (f.a <= -1) continue;
                MassIntegral(mass.get(), f.a, f.k, prec);
            } else {
                const double a = std::min(f.a, 0.0);
                if (a <= -2) continue;
                Ball factor;
                if (!PointArea(f.upperCentres, widths, prec, factor)) continue;
                MassIntegral(mass.get(), a + 1, f.k, prec);
                arb_mul(mass.get(), mass.get(), factor.get(), prec);
            }
            arb_mul(mass.get(), mass.get(), f.upper.get(), prec);
            arb_mul(mass.get(), mass.get(), jacobian.get(), prec);
            arb_mul_2exp_si(mass.get(), mass.get(), 3 - cell.levelXi - cell.levelEta);
            if (!Up(mass.get(), prec)) continue;
            if (chosen < 0 || arb_lt(mass.get(), best.get())) {
                best = mass;
                chosen = geometry;
            }
        }
    if (chosen < 0) return false;
    // Cut across a curve that runs nearly along the other direction (it then leaves one
    // half of the cell, or keeps to a thin one); a curve that runs obliquely (both halves
    // of a cut would still hold it) or a point: both ways.
    out.acrossXi = out.acrossEta = true;
    if (chosen != kPoint) {
        const Centres& curve = g[static_cast<std::size_t>(chosen)].curve;
        const int centre = chosen == kAlongXi ? curve.alongXi : curve.alongEta;
        Ball along;
        if (CurveSlope(centre, chosen, widths, prec, along) &&
            arf_cmp_2exp_si(arb_midref(along.get()), -2) <= 0) {
            out.acrossXi = chosen == kAlongXi;
            out.acrossEta = chosen == kAlongEta;
        }
    }
    if (gSign.nonnegative || gSign.nonpositive) {
        // [0, M] or [-M, 0]: M/2 +- M/2
        arb_mul_2exp_si(best.get(), best.get(), -1);
        if (gSign.nonpositive && !gSign.nonnegative) arb_neg(best.get(), best.get());
        arb_set(out.value.get(), best.get());
        arb_add_error(out.value.get(), best.get());
    } else {
        arb_zero(out.value.get());
        arb_add_error(out.value.get(), best.get());
    }
    return true;
}

}  // namespace quadint::proof
