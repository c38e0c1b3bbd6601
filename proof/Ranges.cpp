// Interval arithmetic with FLINT rationals as endpoints. Endpoints longer than a few
// thousand bits are rounded outward to dyadic ones, so that a deep formula's ranges
// keep a bounded size (x^(2^k) would double the digits at each squaring).
#include "proof/Ranges.h"

#include <algorithm>

namespace quadint::proof {
namespace {

// Arb works at this many bits, and bounds taken from a ball are rounded to it. Rational endpoints
// below kLongest bits are not touched by it and stay exact.
constexpr slong kPrec = 256;
constexpr flint_bitcnt_t kLongest = 4096;

// Rational endpoints stay within 2^-kExtreme .. 2^kExtreme in magnitude (an exact
// EXP(EXP(...)) would take gigabytes).
constexpr slong kExtreme = 4096;

// The lower or the upper bound of a ball as an exact rational; false when it is beyond
// 2^kExtreme. A bound nearer 0 than 2^-kExtreme moves outward to 0 or to +-2^-kExtreme.
bool Bound(Rational& out, arb_srcptr x, bool upper) {
    // The rounding is directed: an upper bound goes up and a lower bound down, so the rational
    // still encloses the ball. On false, out keeps its old value.
    Arf b;
    if (upper) {
        arb_get_ubound_arf(b.get(), x, kPrec);
    } else {
        arb_get_lbound_arf(b.get(), x, kPrec);
    }
    if (!arf_is_finite(b.get()) || arf_cmpabs_2exp_si(b.get(), kExtreme) > 0) return false;
    if (!arf_is_zero(b.get()) && arf_cmpabs_2exp_si(b.get(), -kExtreme) < 0) {
        const bool positive = arf_sgn(b.get()) > 0;
        // The outward move depends on the sign. An upper bound of 2^-5000 becomes 2^-4096, while a
        // lower bound of 2^-5000 becomes 0. A later LN or division then finds 0 in the range and
        // gives no result.
        if (upper == positive) {
            arf_one(b.get());
            arf_mul_2exp_si(b.get(), b.get(), -kExtreme);
            if (!positive) arf_neg(b.get(), b.get());
        } else {
            arf_zero(b.get());
        }
    }
    arf_get_fmpq(out.get(), b.get());
    return true;
}

// False when the endpoint lies beyond 2^kExtreme.
bool Shorten(Rational& q, bool upper) {
    // Numerator and denominator bits are counted together. An endpoint within the limit is left
    // exact, which is what lets a range end precisely on a domain's edge.
    if (fmpz_bits(fmpq_numref(q.get())) + fmpz_bits(fmpq_denref(q.get())) <= kLongest) return true;
    Ball b;
    arb_set_fmpq(b.get(), q.get(), kPrec);
    return Bound(q, b.get(), upper);
}

Interval Point(const Rational& q) {
    Interval r;
    r.low = q;
    r.high = q;
    r.valid = true;
    return r;
}

// When valid is false, low may already be set, so callers must look at valid before the endpoints.
Interval FromBall(arb_srcptr x) {
    Interval r;
    r.valid = arb_is_finite(x) && Bound(r.low, x, false) && Bound(r.high, x, true);
    return r;
}

void Order(Interval& r) {
    if (fmpq_cmp(r.low.get(), r.high.get()) > 0) fmpq_swap(r.low.get(), r.high.get());
}

// The product of two ranges takes its extremes at endpoint pairs, whatever the signs: [-2, 3]
// times [4, 5] gives -8, -10, 12 and 15, hence [-10, 15]. The operands must be valid; Apply checks
// that first.
Interval Product(const Interval& a, const Interval& b) {
    Rational p[4];
    fmpq_mul(p[0].get(), a.low.get(), b.low.get());
    fmpq_mul(p[1].get(), a.low.get(), b.high.get());
    fmpq_mul(p[2].get(), a.high.get(), b.low.get());
    fmpq_mul(p[3].get(), a.high.get(), b.high.get());
    Interval r;
    r.low = p[0];
    r.high = p[0];
    for (int k = 1; k < 4; ++k) {
        if (fmpq_cmp(p[k].get(), r.low.get()) < 0) r.low = p[k];
        if (fmpq_cmp(p[k].get(), r.high.get()) > 0) r.high = p[k];
    }
    r.valid = true;
    return r;
}

// Endpoints count, so [0, 1] holds zero. A divisor that merely touches 0 is therefore refused.
bool HoldsZero(const Interval& r) {
    return fmpq_sgn(r.low.get()) <= 0 && fmpq_sgn(r.high.get()) >= 0;
}

// A function increasing on the range, through Arb at the two endpoints.
template <class F>
Interval Increasing(const Interval& a, F f) {
    // For an increasing f, the lower bound of f(low) and the upper bound of f(high) enclose every
    // value between. If either is not finite or lies beyond 2^kExtreme, the result stays invalid.
    Ball x, y;
    Interval r;
    arb_set_fmpq(x.get(), a.low.get(), kPrec);
    f(y.get(), x.get());
    if (!arb_is_finite(y.get()) || !Bound(r.low, y.get(), false)) return r;
    arb_set_fmpq(x.get(), a.high.get(), kPrec);
    f(y.get(), x.get());
    r.valid = arb_is_finite(y.get()) && Bound(r.high, y.get(), true);
    return r;
}

// A function on the whole range as one ball.
template <class F>
Interval Whole(const Interval& a, F f) {
    // SIN and COS can peak inside the range, so the endpoints alone do not bound them: over [0, 3]
    // SIN is 0 and about 0.14 at the ends but reaches 1 between. The floor and ceiling make the
    // ball cover the whole range.
    Arf lo, hi;
    Ball x, y;
    arf_set_fmpq(lo.get(), a.low.get(), kPrec, ARF_RND_FLOOR);
    arf_set_fmpq(hi.get(), a.high.get(), kPrec, ARF_RND_CEIL);
    arb_set_interval_arf(x.get(), lo.get(), hi.get(), kPrec);
    f(y.get(), x.get());
    return FromBall(y.get());
}

// Computes one operation on ranges. The result starts invalid, so an early return means no range,
// and an invalid operand makes everything built on it invalid. b must be non-null for the binary
// kinds, which read it unchecked.
Interval Apply(NodeKind kind, const Interval& a, const Interval* b) {
    Interval r;
    if (!a.valid || (b && !b->valid)) return r;
    switch (kind) {
        case NodeKind::Add:
            fmpq_add(r.low.get(), a.low.get(), b->low.get());
            fmpq_add(r.high.get(), a.high.get(), b->high.get());
            r.valid = true;
            break;
        case NodeKind::Sub:
            // The ends cross over: [1, 2] minus [0, 5] is [1 - 5, 2 - 0] = [-4, 2].
            fmpq_sub(r.low.get(), a.low.get(), b->high.get());
            fmpq_sub(r.high.get(), a.high.get(), b->low.get());
            r.valid = true;
            break;
        case NodeKind::Neg:
            fmpq_neg(r.low.get(), a.high.get());
            fmpq_neg(r.high.get(), a.low.get());
            r.valid = true;
            break;
        case NodeKind::Mul:
            r = Product(a, *b);
            break;
        case NodeKind::Square:
            r = Product(a, a);
            // Product treats its two factors as independent, so [-2, 3] gives [-6, 9]. Both
            // factors are the same value, so the low end is raised to 0, giving [0, 9]. A range of
            // one sign needs no correction.
            if (HoldsZero(a)) fmpq_zero(r.low.get());
            break;
        case NodeKind::Div: {
            // This must come before the inversions, which cannot take 0. With 0 excluded, 1/B
            // decreases over the range and its ends swap: [2, 4] becomes [1/4, 1/2].
            if (HoldsZero(*b)) return r;
            Interval inverse;
            fmpq_inv(inverse.low.get(), b->high.get());
            fmpq_inv(inverse.high.get(), b->low.get());
            inverse.valid = true;
            r = Product(a, inverse);
            break;
        }
        case NodeKind::Abs:
            if (fmpq_sgn(a.low.get()) >= 0) {
                r = a;
            } else if (fmpq_sgn(a.high.get()) <= 0) {
                fmpq_neg(r.low.get(), a.high.get());
                fmpq_neg(r.high.get(), a.low.get());
            } else {
                // The range straddles 0, so the low end is 0 and the high end is the larger
                // magnitude: [-5, 2] gives [0, 5], [-1, 3] gives [0, 3].
                fmpq_zero(r.low.get());
                fmpq_neg(r.high.get(), a.low.get());
                if (fmpq_cmp(a.high.get(), r.high.get()) > 0) r.high = a.high;
            }
            r.valid = true;
            break;
        case NodeKind::Sqrt:
            // The test is on the exact endpoint, so a low end of exactly 0 passes here, whereas LN
            // below refuses it.
            if (fmpq_sgn(a.low.get()) < 0) return r;
            r = Increasing(a, [](arb_ptr y, arb_srcptr x) { arb_sqrtpos(y, x, kPrec); });
            break;
        case NodeKind::Ln:
            if (fmpq_sgn(a.low.get()) <= 0) return r;
            r = Increasing(a, [](arb_ptr y, arb_srcptr x) { arb_log(y, x, kPrec); });
            break;
        case NodeKind::Exp:
            r = Increasing(a, [](arb_ptr y, arb_srcptr x) { arb_exp(y, x, kPrec); });
            break;
        case NodeKind::Arctg:
            r = Increasing(a, [](arb_ptr y, arb_srcptr x) { arb_atan(y, x, kPrec); });
            break;
        case NodeKind::Sin:
            r = Whole(a, [](arb_ptr y, arb_srcptr x) { arb_sin(y, x, kPrec); });
            break;
        case NodeKind::Cos:
            r = Whole(a, [](arb_ptr y, arb_srcptr x) { arb_cos(y, x, kPrec); });
            break;
        case NodeKind::Zero:
            // An undefined A has already returned at the top, so this 0 is given only where A has
            // a range.
            r.valid = true;
            break;
        case NodeKind::Sign:
            // Undefined where A is 0: only a range of one sign has a value throughout.
            if (HoldsZero(a)) return r;
            // With 0 excluded, the sign of the low end holds for the whole range: [-5, -2] gives
            // the point -1.
            fmpq_set_si(r.low.get(), fmpq_sgn(a.low.get()), 1);
            r.high = r.low;
            r.valid = true;
            break;
        default:
            break;
    }
    if (r.valid) {
        // Shorten rounds low down and high up, so the ends must be in order first. An endpoint too
        // large for it makes the result invalid.
        Order(r);
        r.valid = Shorten(r.low, false) && Shorten(r.high, true);
    }
    return r;
}

// The range of c0 + c1 xi + c2 eta + c3 xi eta over the box: its corner values' hull
// (it is linear along each side).
Interval BilinearRange(const std::array<Rational, 4>& c, const Rational xi[2],
                       const Rational eta[2]) {
    Interval r;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            Rational v, t;
            // Evaluates (c3 eta + c1) xi + (c2 eta + c0) exactly. With c = 1, 2, 3, 4 and both
            // sides [-1, 1], the corners give 0, -2, -4 and 10, so the range is [-4, 10].
            fmpq_mul(t.get(), c[3].get(), eta[j].get());
            fmpq_add(t.get(), t.get(), c[1].get());
            fmpq_mul(t.get(), t.get(), xi[i].get());
            fmpq_mul(v.get(), c[2].get(), eta[j].get());
            fmpq_add(v.get(), v.get(), c[0].get());
            fmpq_add(v.get(), v.get(), t.get());
            // valid doubles as the mark that a first corner has been taken.
            if (!r.valid) {
                r = Point(v);
            } else {
                if (fmpq_cmp(v.get(), r.low.get()) < 0) r.low = v;
                if (fmpq_cmp(v.get(), r.high.get()) > 0) r.high = v;
            }
        }
    }
    return r;
}

// A finite double is a dyadic rational, so this conversion does not round.
void SetDyadic(Rational& q, double v) {
    Arf a;
    arf_set_d(a.get(), v);
    arf_get_fmpq(q.get(), a.get());
}

}  // namespace

// The range must be valid, since that is not checked here.
void IntervalBall(arb_ptr out, const Interval& range, slong prec) {
    Arf lo, hi;
    arf_set_fmpq(lo.get(), range.low.get(), prec, ARF_RND_FLOOR);
    arf_set_fmpq(hi.get(), range.high.get(), prec, ARF_RND_CEIL);
    arb_set_interval_arf(out, lo.get(), hi.get(), prec);
}

// Constants do not depend on the cell, so they are computed once. The program is held by reference
// and must outlive the oracle.
RangeOracle::RangeOracle(const FormulaProgram& program)
    : program_(program), values_(program.instructions().size()) {
    for (const ConstantStep& s : program.constants()) {
        Interval v;
        if (s.kind == NodeKind::Number) {
            v = Point(program.numbers()[s.number]);
        } else if (s.kind == NodeKind::Pi) {
            Ball pi;
            arb_const_pi(pi.get(), kPrec);
            v = FromBall(pi.get());
        } else {
            v = Apply(s.kind, constants_[s.a], IsBinaryKind(s.kind) ? &constants_[s.b] : nullptr);
        }
        // An invalid constant is stored too, so that slot numbers keep matching the program's.
        constants_.push_back(std::move(v));
    }
}

void RangeOracle::Evaluate(const Piece& piece, const Cell& cell) {
    Rational xi[2], eta[2];
    SetDyadic(xi[0], cell.xi - HalfWidth(cell.levelXi));
    SetDyadic(xi[1], cell.xi + HalfWidth(cell.levelXi));
    SetDyadic(eta[0], cell.eta - HalfWidth(cell.levelEta));
    SetDyadic(eta[1], cell.eta + HalfWidth(cell.levelEta));
    x_ = BilinearRange(piece.x, xi, eta);
    y_ = BilinearRange(piece.y, xi, eta);
    const std::vector<Instruction>& code = program_.instructions();
    // Instructions run in program order because each reads results of earlier ones. Every range
    // from the previous cell is overwritten.
    for (std::size_t i = 0; i < code.size(); ++i) {
        const Instruction& ins = code[i];
        values_[i] =
            Apply(ins.kind, Range(ins.a), IsBinaryKind(ins.kind) ? &Range(ins.b) : nullptr);
    }
}

const Interval& RangeOracle::Range(const Operand& o) const {
    switch (o.source) {
        case Operand::Source::Register:
            // Looked up by the writing instruction, not the register: values_ keeps every result,
            // so a reused register does not hide an earlier one.
            return values_[o.instruction];
        case Operand::Source::Constant:
            return constants_[o.index];
        case Operand::Source::X:
            return x_;
        case Operand::Source::Y:
            break;
    }
    return y_;
}

}  // namespace quadint::proof
