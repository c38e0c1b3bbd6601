// The forms of SingularBound.h, value by value. Throughout r = |t - t*| in (0, 1],
// L = 1 - ln r >= 1 and lambda = -ln r = L - 1 in [0, L); so r^a <= r^a' for a >= a',
// L^k <= L^k' for k <= k', and a constant c is at most |c| L. Every A and B is kept as
// an exact number: A rounded up, B rounded down.
//
// - u + w, u - w: |u +- w| <= Au r^au L^ku + Aw r^aw L^kw <= (Au + Aw) r^min(a) L^max(k);
//   where u and +-w have one sign, |u +- w| >= max(|u|, |w|), so either minorant holds.
// - u w: the products; u / w: Au r^au L^ku / (Bw r^bw), and Bu r^bu / (Aw r^aw) where
//   w's majorant has no L.
// - LN u, u > 0 (u >= 0 and a minorant): ln u <= ln Au - au lambda + ku ln L
//   <= (|ln Au| + |au| + ku) L, and -ln u <= -ln Bu + bu lambda <= (|ln Bu| + |bu|) L, so
//   |ln u| <= C L with C the larger.
// - SQRT u, u >= 0: the square roots of both forms. ABS, negation: the same forms.
// - EXP u where u <= 0: at most 1. SIN, COS: at most 1. ARCTG: at most pi/2 < 2.
// - A value with a finite range over the whole (closed) cell: A = its largest |.|; a
//   minorant B = its least |.| where the range leaves out 0, else, where its derivative
//   along t keeps one sign, m |t - t*| with itself as the centre.
#include "proof/SingularBound.h"

#include <arb_hypgeom.h>
#include <algorithm>
#include <cmath>

#include "proof/CellBalls.h"

namespace quadint::proof {
namespace {

using Form = SingularBounder::Form;
constexpr int kNoCentre = SingularBounder::kNoCentre;
constexpr int kCentreX = -2, kCentreY = -3;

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

// Two parts of one form must rest on one centre.
bool Merge(int& centre, int other) {
    if (other == kNoCentre) return true;
    if (centre == kNoCentre) centre = other;
    return centre == other;
}

void Normalise(Form& f) {
    if (f.a == 0 && f.k == 0) f.upperCentre = kNoCentre;
    if (!f.hasLower || f.b == 0) f.lowerCentre = kNoCentre;
}

// The better of two minorants: the smaller power, then the larger constant.
void TakeLower(Form& out, const Form& from) {
    if (!from.hasLower) return;
    if (out.hasLower &&
        (out.b < from.b || (out.b == from.b && arb_ge(out.lower.get(), from.lower.get()))))
        return;
    out.hasLower = true;
    out.lower = from.lower;
    out.b = from.b;
    out.lowerCentre = from.lowerCentre;
}

void SetUpper(Form& f, double value) {
    arb_set_d(f.upper.get(), value);
    f.a = f.k = 0;
    f.upperCentre = kNoCentre;
}

// The form of an operation from its operands' forms.
Form Rule(NodeKind kind, const Form& u, const Form* w, slong prec) {
    Form out;
    if (!u.ok || (w && !w->ok)) return out;
    switch (kind) {
        case NodeKind::Add:
        case NodeKind::Sub: {
            const bool add = kind == NodeKind::Add;
            out.upperCentre = u.upperCentre;
            if (!Merge(out.upperCentre, w->upperCentre)) return out;
            arb_add(out.upper.get(), u.upper.get(), w->upper.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = std::min(u.a, w->a);
            out.k = std::max(u.k, w->k);
            const bool wUp = add ? w->nonnegative : w->nonpositive;  // +-w >= 0
            const bool wDown = add ? w->nonpositive : w->nonnegative;
            out.nonnegative = u.nonnegative && wUp;
            out.nonpositive = u.nonpositive && wDown;
            if (out.nonnegative || out.nonpositive) {
                TakeLower(out, u);
                TakeLower(out, *w);
            }
            break;
        }
        case NodeKind::Neg:
            out = u;
            std::swap(out.nonnegative, out.nonpositive);
            break;
        case NodeKind::Abs:
            out = u;
            out.nonpositive = u.nonnegative && u.nonpositive;
            out.nonnegative = true;
            break;
        case NodeKind::Mul:
        case NodeKind::Square: {
            const Form& v = kind == NodeKind::Square ? u : *w;
            out.upperCentre = u.upperCentre;
            if (!Merge(out.upperCentre, v.upperCentre)) return out;
            arb_mul(out.upper.get(), u.upper.get(), v.upper.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = u.a + v.a;
            out.k = u.k + v.k;
            out.nonnegative = kind == NodeKind::Square || (u.nonnegative && v.nonnegative) ||
                              (u.nonpositive && v.nonpositive);
            out.nonpositive = (u.nonnegative && v.nonpositive) || (u.nonpositive && v.nonnegative);
            out.lowerCentre = u.lowerCentre;
            if (u.hasLower && v.hasLower && Merge(out.lowerCentre, v.lowerCentre)) {
                arb_mul(out.lower.get(), u.lower.get(), v.lower.get(), prec);
                out.hasLower = DownPositive(out.lower.get(), prec);
                out.b = u.b + v.b;
            }
            break;
        }
        case NodeKind::Div: {
            if (!w->hasLower) return out;  // the divisor may vanish off the curve
            out.upperCentre = u.upperCentre;
            if (!Merge(out.upperCentre, w->lowerCentre)) return out;
            arb_div(out.upper.get(), u.upper.get(), w->lower.get(), prec);
            if (!Up(out.upper.get(), prec)) return out;
            out.a = u.a - w->b;
            out.k = u.k;
            out.nonnegative =
                (u.nonnegative && w->nonnegative) || (u.nonpositive && w->nonpositive);
            out.nonpositive =
                (u.nonnegative && w->nonpositive) || (u.nonpositive && w->nonnegative);
            out.lowerCentre = u.lowerCentre;
            if (u.hasLower && w->k == 0 && Merge(out.lowerCentre, w->upperCentre)) {
                arb_div(out.lower.get(), u.lower.get(), w->upper.get(), prec);
                out.hasLower = DownPositive(out.lower.get(), prec);
                out.b = u.b - w->a;
            }
            break;
        }
        case NodeKind::Ln: {
            if (!u.nonnegative || !u.hasLower) return out;  // u > 0 off the curve
            out.upperCentre = u.upperCentre;
            if (!Merge(out.upperCentre, u.lowerCentre)) return out;
            Ball above, below;
            arb_log(above.get(), u.upper.get(), prec);
            arb_abs(above.get(), above.get());
            Ball term;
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
            // u <= 1: ln u <= 0; u >= 1: ln u >= 0.
            out.nonpositive = u.a >= 0 && u.k == 0 && arb_is_nonnegative(u.upper.get()) &&
                              arf_cmp_si(arb_midref(u.upper.get()), 1) <= 0;
            out.nonnegative = u.b <= 0 && arf_cmp_si(arb_midref(u.lower.get()), 1) >= 0;
            break;
        }
        case NodeKind::Sqrt:
            if (!u.nonnegative) return out;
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
            out.nonpositive = false;
            break;
        case NodeKind::Exp:
            if (!u.nonpositive) return out;
            SetUpper(out, 1);
            out.nonnegative = true;
            break;
        case NodeKind::Sin:
        case NodeKind::Cos:
            SetUpper(out, 1);
            break;
        case NodeKind::Arctg:
            SetUpper(out, 2);
            out.nonnegative = u.nonnegative;
            out.nonpositive = u.nonpositive;
            break;
        case NodeKind::Zero:
            SetUpper(out, 0);
            out.nonnegative = out.nonpositive = true;
            break;
        default:
            return out;
    }
    out.ok = true;
    Normalise(out);
    return out;
}

// What a finite range over the closed cell adds to a form (see the top).
void FromRange(const Series& s, const Interval* exact, bool nonnegativeByForm, double width,
               int self, slong prec, Form& f) {
    if (s.valid < 1 || !arb_is_finite(s.Coefficient(0))) return;
    arb_srcptr c0 = s.Coefficient(0);
    Ball range;
    arb_set(range.get(), c0);
    if (exact && exact->valid) {
        Ball e;
        IntervalBall(e.get(), *exact, prec);
        if (!arb_intersection(range.get(), range.get(), e.get(), prec)) arb_set(range.get(), c0);
    }
    f.ok = true;
    arb_abs(f.upper.get(), range.get());
    if (!Up(f.upper.get(), prec)) {
        f.ok = false;
        return;
    }
    f.a = f.k = 0;
    f.upperCentre = kNoCentre;
    const bool exactLow = exact && exact->valid && fmpq_sgn(exact->low.get()) >= 0;
    const bool exactHigh = exact && exact->valid && fmpq_sgn(exact->high.get()) <= 0;
    f.nonnegative = f.nonnegative || nonnegativeByForm || arb_is_nonnegative(c0) || exactLow;
    f.nonpositive = f.nonpositive || arb_is_nonpositive(c0) || exactHigh;
    Form candidate;
    if (!arb_contains_zero(range.get())) {
        arb_abs(candidate.lower.get(), range.get());
        candidate.hasLower = DownPositive(candidate.lower.get(), prec);
        candidate.b = 0;
    } else if (s.valid >= 2 && !arb_contains_zero(s.Coefficient(1))) {
        // |h| >= m w |t - t*|: its own centre.
        Ball w;
        arb_set_d(w.get(), width);
        arb_abs(candidate.lower.get(), s.Coefficient(1));
        arb_mul(candidate.lower.get(), candidate.lower.get(), w.get(), prec);
        candidate.hasLower = DownPositive(candidate.lower.get(), prec);
        candidate.b = 1;
        candidate.lowerCentre = self;
    }
    TakeLower(f, candidate);
    Normalise(f);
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
    : program_(program),
      values_(program.instructions().size()),
      forms_(program.instructions().size()) {
    x_.valid = y_.valid = kExact;
}

bool SingularBounder::Along(int direction, const Cell& cell, const Precision& p,
                            const RangeOracle& ranges, Ball& mass, bool& nonnegative,
                            bool& nonpositive) {
    const slong prec = p.prec;
    const PieceBalls& m = p.pieces[cell.piece];
    Ball xi, eta, value, slope;
    CellBall(xi.get(), cell.xi, cell.levelXi);
    CellBall(eta.get(), cell.eta, cell.levelEta);
    for (auto [k, s] : {std::pair{&m.x, &x_}, std::pair{&m.y, &y_}}) {
        Bilinear(value.get(), *k, xi.get(), eta.get(), prec);
        BilinearSlope(slope.get(), *k, direction, xi.get(), eta.get(), prec);
        arb_poly_set_coeff_arb(s->poly.get(), 0, value.get());
        arb_poly_set_coeff_arb(s->poly.get(), 1, slope.get());
        arb_poly_truncate(s->poly.get(), 2);
    }
    const double width = 2 * HalfWidth(direction == 0 ? cell.levelXi : cell.levelEta);

    Form xForm, yForm, constantForm;
    FromRange(x_, &ranges.Range({Operand::Source::X, 0, 0}), false, width, kCentreX, prec, xForm);
    FromRange(y_, &ranges.Range({Operand::Source::Y, 0, 0}), false, width, kCentreY, prec, yForm);
    const auto series = [&](const Operand& o) -> const Series& {
        switch (o.source) {
            case Operand::Source::Register:
                return values_[o.instruction];
            case Operand::Source::Constant:
                return p.constants[o.index];
            case Operand::Source::X:
                return x_;
            case Operand::Source::Y:
                break;
        }
        return y_;
    };
    const auto form = [&](const Operand& o) -> const Form& {
        switch (o.source) {
            case Operand::Source::Register:
                return forms_[o.instruction];
            case Operand::Source::Constant:
                constantForm = Form{};
                FromRange(p.constants[o.index], &ranges.Range(o), false, width, kNoCentre, prec,
                          constantForm);
                return constantForm;
            case Operand::Source::X:
                return xForm;
            case Operand::Source::Y:
                break;
        }
        return yForm;
    };

    const std::vector<Instruction>& program = program_.instructions();
    for (std::size_t i = 0; i < program.size(); ++i) {
        const Instruction& ins = program[i];
        const bool binary = IsBinaryKind(ins.kind);
        ApplyOperation(ins.kind, ins.nonnegative, series(ins.a), binary ? &series(ins.b) : nullptr,
                       values_[i], 2, prec, &ranges.Range(ins.a),
                       binary ? &ranges.Range(ins.b) : nullptr);
        // The operands' forms are read before the next one overwrites constantForm.
        const Form u = form(ins.a);
        Form result =
            binary ? Rule(ins.kind, u, &form(ins.b), prec) : Rule(ins.kind, u, nullptr, prec);
        const Operand self{Operand::Source::Register, ins.out, static_cast<std::uint32_t>(i)};
        FromRange(values_[i], &ranges.Range(self), ins.nonnegative, width, static_cast<int>(i),
                  prec, result);
        forms_[i] = std::move(result);
    }

    const Form& g = form(program_.result());
    if (!g.ok || g.a <= -1) return false;
    // area A sup J 2 I(a, k), the area 4 hXi hEta = 2^(2 - levelXi - levelEta)
    Ball jacobian;
    Jacobian(jacobian.get(), m.jacobian, xi.get(), eta.get(), prec);
    MassIntegral(mass.get(), g.a, g.k, prec);
    arb_mul(mass.get(), mass.get(), g.upper.get(), prec);
    arb_mul(mass.get(), mass.get(), jacobian.get(), prec);
    arb_mul_2exp_si(mass.get(), mass.get(), 3 - cell.levelXi - cell.levelEta);
    nonnegative = g.nonnegative;
    nonpositive = g.nonpositive;
    return Up(mass.get(), prec);
}

bool SingularBounder::Bound(const Cell& cell, const Precision& p, const RangeOracle& ranges,
                            SingularBound& out) {
    Ball mass[2];
    bool found[2], nonnegative[2], nonpositive[2];
    for (int d = 0; d < 2; ++d)
        found[d] = Along(d, cell, p, ranges, mass[d], nonnegative[d], nonpositive[d]);
    if (!found[0] && !found[1]) return false;
    const int d = !found[1] || (found[0] && arb_le(mass[0].get(), mass[1].get())) ? 0 : 1;
    out.direction = d;
    Ball& m = mass[d];
    if (nonnegative[d] || nonpositive[d]) {
        // [0, M] or [-M, 0]: M/2 +- M/2
        arb_mul_2exp_si(m.get(), m.get(), -1);
        if (nonpositive[d] && !nonnegative[d]) arb_neg(m.get(), m.get());
        arb_set(out.value.get(), m.get());
        arb_add_error(out.value.get(), m.get());
    } else {
        arb_zero(out.value.get());
        arb_add_error(out.value.get(), m.get());
    }
    return true;
}

}  // namespace quadint::proof
