// Second-order jets in interval arithmetic: for each operation, the chain rule
//   (a b)'' = a'' b + 2 a' b' + a b'',  (phi(a))'' = phi''(a) a'^2 + phi'(a) a''
// with every factor an enclosure over the whole cell (the derivatives of phi taken over
// a's range), as in automatic differentiation in Taylor mode; see R. E. Moore, R. B.
// Kearfott, M. J. Cloud, "Introduction to Interval Analysis" (SIAM 2009), chapters 5-6
// (mean-value form) and 9 (automatic differentiation).
#include "integration/cells/JetOps.h"

#include <cmath>

namespace quadint::cells {
namespace {

constexpr Interval kZero{0, 0};

Jet Everything() {
    Jet r;
    r.v = r.c = r.u1 = r.u2 = r.w1 = r.w2 = kEverything;
    r.delta = kInf;
    return r;
}

// A constant jet: the same value everywhere, no derivative.
Jet ConstantJet(long double value) {
    Jet r;
    r.v = r.c = Point(value);
    return r;
}

// A kink or a step where `argument` is 0 crosses the cell.
void Crossing(CellContext& context, const Jet& argument) {
    ++context.crossings;
    const long double mu = Mig(argument.u1), mv = Mig(argument.w1);
    context.crossingU = std::max(context.crossingU, mu > 0 ? Mag(argument.w1) / mu : kInf);
    context.crossingV = std::max(context.crossingV, mv > 0 ? Mag(argument.u1) / mv : kInf);
}

void Raise(CellContext& context, unsigned flag, const Jet& argument) {
    context.flags |= flag;
    context.raised = true;
    if ((flag & kNotIntegrable) && !context.issueSeen) {
        context.issueSeen = true;
        context.issueSlopeU = Mag(argument.u1);
        context.issueSlopeV = Mag(argument.w1);
    }
}

// The mean-value form: g(p) = g(c) + grad g(q) (p - c) for a q between them.
void Centre(Jet& r, const CellContext& context) {
    if (!context.centred) return;
    r.v = Intersect(r.v, r.c + r.u1 * context.du + r.w1 * context.dv);
}

// x y with 0 x inf = 0: a change of 0 stays 0 however large the factor.
long double Times(long double x, long double y) {
    return x == 0 || y == 0 ? 0 : x * y;
}

// d / room, infinite when there is no room.
long double Over(long double d, long double room) {
    if (d == 0) return 0;
    return room > 0 ? d / room : kInf;
}

// The constants' share in a / b's change from those in a (da) and b (db).
long double QuotientDelta(const Interval& b, long double da, long double db, long double quotient) {
    return Over(da + Times(quotient, db), Mig(b) - db);
}

Jet Product(const Jet& a, const Jet& b) {
    Jet r;
    r.v = a.v * b.v;
    r.c = a.c * b.c;
    r.u1 = a.u1 * b.v + a.v * b.u1;
    r.u2 = a.u2 * b.v + 2 * (a.u1 * b.u1) + a.v * b.u2;
    r.w1 = a.w1 * b.v + a.v * b.w1;
    r.w2 = a.w2 * b.v + 2 * (a.w1 * b.w1) + a.v * b.w2;
    r.delta = Times(Mag(a.v), b.delta) + Times(Mag(b.v), a.delta) + Times(a.delta, b.delta);
    return r;
}

// phi(a) from phi's range over a (p0), its first and second derivatives over a (p1,
// p2) and its value at the centre (pc).
Jet Composed(const Jet& a, const Interval& p0, const Interval& pc, const Interval& p1,
             const Interval& p2) {
    Jet r;
    r.v = p0;
    r.c = pc;
    r.u1 = p1 * a.u1;
    r.u2 = p1 * a.u2 + p2 * Square(a.u1);
    r.w1 = p1 * a.w1;
    r.w2 = p1 * a.w2 + p2 * Square(a.w1);
    return r;
}

Jet Quotient(const Jet& a, const Jet& b, CellContext& context) {
    if (ContainsZero(b.v) || ContainsZero(b.c)) {
        Raise(context, kUnbounded, b);
        return Everything();
    }
    const Interval rv = Reciprocal(b.v);
    const Interval r2 = Square(rv);
    // 1/b: -1/b^2, 2/b^3
    const Jet reciprocal = Composed(b, rv, Reciprocal(b.c), -r2, 2 * (r2 * rv));
    Jet r = Product(a, reciprocal);
    r.delta = QuotientDelta(b.v, a.delta, b.delta, Mag(r.v));
    return r;
}

Jet SignOf(const Jet& a, CellContext& context) {
    if (a.v.lo > 0) return ConstantJet(1);
    if (a.v.hi < 0) return ConstantJet(-1);
    Crossing(context, a);
    if (!IsZero(a.u1)) context.flags |= kStepU;
    if (!IsZero(a.w1)) context.flags |= kStepV;
    context.centred = false;
    Jet r;
    r.v = {-1, 1};
    r.c = a.c.lo > 0 ? Point(1) : a.c.hi < 0 ? Point(-1) : Interval{-1, 1};
    // The rounding of constants moves the step; that shift is not counted here.
    return r;
}

Jet Negated(const Jet& a) {
    Jet r;
    r.v = -a.v, r.c = -a.c, r.u1 = -a.u1, r.u2 = -a.u2, r.w1 = -a.w1, r.w2 = -a.w2;
    r.delta = a.delta;
    return r;
}

Interval AbsOf(const Interval& a) {
    if (a.lo >= 0) return a;
    if (a.hi <= 0) return -a;
    return {0, Mag(a)};
}

Jet Absolute(const Jet& a, CellContext& context) {
    if (a.v.lo >= 0) return a;
    if (a.v.hi <= 0) return Negated(a);
    Crossing(context, a);
    if (!IsZero(a.u1)) context.flags |= kKinkU;
    if (!IsZero(a.w1)) context.flags |= kKinkV;
    Jet r;
    r.v = AbsOf(a.v);
    r.c = AbsOf(a.c);
    r.u1 = Hull(a.u1, -a.u1), r.u2 = Hull(a.u2, -a.u2);
    r.w1 = Hull(a.w1, -a.w1), r.w2 = Hull(a.w2, -a.w2);
    r.delta = a.delta;
    return r;
}

void Steep(const Jet& a, CellContext& context) {
    if (!IsZero(a.u1) || !IsZero(a.u2)) context.flags |= kSteepU;
    if (!IsZero(a.w1) || !IsZero(a.w2)) context.flags |= kSteepV;
}

bool Constant(const Jet& a) {
    return IsZero(a.u1) && IsZero(a.u2) && IsZero(a.w1) && IsZero(a.w2);
}

Jet Logarithm(const Jet& a, CellContext& context) {
    if (a.v.lo <= 0) {
        if (a.v.lo < 0) Raise(context, kUndefined, a);
        if (a.v.hi <= 0) return Everything();
        Raise(context, kUnbounded, a);
        Jet r = Everything();
        r.v.hi = UpLib(std::log(a.v.hi));
        return r;
    }
    const Interval l = Reciprocal(a.v);
    Jet r = Composed(a, Log(a.v), a.c.lo > 0 ? Log(a.c) : Log(a.v), l, -Square(l));
    r.delta = Over(a.delta, Mig(a.v) - a.delta);
    return r;
}

Jet SquareRoot(const Jet& a, CellContext& context) {
    if (a.v.hi < 0) {
        Raise(context, kUndefined, a);
        return Everything();
    }
    const Interval root = Sqrt({std::max(0.0L, a.v.lo), a.v.hi});
    const Interval centre = Sqrt({std::max(0.0L, a.c.lo), std::max(0.0L, a.c.hi)});
    if (a.v.lo <= 0) {
        if (a.v.lo < 0) Raise(context, kUndefined, a);
        if (Constant(a)) return ConstantJet(0);
        Steep(a, context);
        Jet r = Everything();
        r.v = root;
        r.c = centre;
        r.delta = std::sqrt(a.delta);
        return r;
    }
    if (root.lo <= 0) {  // a underflows near 0
        Steep(a, context);
        Jet r = Everything();
        r.v = root;
        r.c = centre;
        r.delta = std::sqrt(a.delta);
        return r;
    }
    const Interval half = 0.5L * Reciprocal(root);                              // 1 / (2 sqrt a)
    const Interval quarter = -(half * Square(Reciprocal(root)) * Point(0.5L));  // -1/(4 a^1.5)
    Jet r = Composed(a, root, centre, half, quarter);
    r.delta = std::min(std::sqrt(a.delta), Times(a.delta, Mag(half)));
    return r;
}

Jet Exponential(const Jet& a, CellContext& context) {
    const Interval e = Exp(a.v);
    if (e.hi == kInf && a.v.hi < kInf) Raise(context, kOverflow, a);
    Jet r = Composed(a, e, Exp(a.c), e, e);
    r.delta = a.delta < 0.5L ? 2 * Times(Mag(e), a.delta) : kInf;
    return r;
}

Jet SineOrCosine(const Jet& a, bool cosine) {
    const Interval s = Sin(a.v), c = Cos(a.v);
    Jet r = cosine ? Composed(a, c, Cos(a.c), -s, -c) : Composed(a, s, Sin(a.c), c, -s);
    r.delta = a.delta;
    return r;
}

Jet Arctangent(const Jet& a) {
    const Interval d = Reciprocal(Point(1) + Square(a.v));  // 1 / (1 + a^2) >= 0
    // d/da: d; d2/da2: -2 a d^2
    Jet r = Composed(a, Atan(a.v), Atan(a.c), d, -2 * (a.v * Square(d)));
    r.delta = a.delta;
    return r;
}

bool Finite(const Interval& a) {
    return IsFinite(a);
}

// a^n for any integer n other than 0; a must not hold 0 for a negative n.
Interval Power(const Interval& a, int n) {
    if (n == 0) return Point(1);
    return n > 0 ? IntegerPower(a, n) : Reciprocal(IntegerPower(a, -n));
}

}  // namespace

void ApplyPower(const Jet& a, int n, Jet& out, CellContext& context) {
    context.raised = false;
    if (n < 0 && (ContainsZero(a.v) || ContainsZero(a.c))) {
        Raise(context, kUnbounded, a);
        out = Everything();
        return;
    }
    const long double nn = static_cast<long double>(n);
    Jet r = Composed(a, Power(a.v, n), Power(a.c, n), Point(nn) * Power(a.v, n - 1),
                     Point(nn * (nn - 1)) * Power(a.v, n - 2));
    // What the constants change a by, over a widened by that much.
    const Interval wide{a.v.lo - a.delta, a.v.hi + a.delta};
    r.delta = n < 0 && ContainsZero(wide)
                  ? kInf
                  : Times(std::fabs(nn), Times(Mag(Power(wide, n - 1)), a.delta));
    if (!Finite(r.v) && Finite(a.v)) Raise(context, kOverflow, a);
    Centre(r, context);
    out = r;
}

void ApplyJet(CellOp op, const Jet& a, const Jet& b, Jet& out, CellContext& context) {
    Jet r;
    context.raised = false;
    switch (op) {
        case CellOp::Add:
            r.v = a.v + b.v, r.c = a.c + b.c;
            r.u1 = a.u1 + b.u1, r.u2 = a.u2 + b.u2, r.w1 = a.w1 + b.w1, r.w2 = a.w2 + b.w2;
            r.delta = a.delta + b.delta;
            break;
        case CellOp::Sub:
            r.v = a.v - b.v, r.c = a.c - b.c;
            r.u1 = a.u1 - b.u1, r.u2 = a.u2 - b.u2, r.w1 = a.w1 - b.w1, r.w2 = a.w2 - b.w2;
            r.delta = a.delta + b.delta;
            break;
        case CellOp::Neg:
            out = Negated(a);
            return;
        case CellOp::Mul:
            r = Product(a, b);
            break;
        case CellOp::Power:  // ApplyPower
            ApplyPower(a, 2, out, context);
            return;
        case CellOp::Div:
            r = Quotient(a, b, context);
            break;
        case CellOp::Sign:
            out = SignOf(a, context);
            return;
        case CellOp::Abs:
            out = Absolute(a, context);
            return;
        case CellOp::Ln:
            r = Logarithm(a, context);
            break;
        case CellOp::Sqrt:
            r = SquareRoot(a, context);
            break;
        case CellOp::Exp:
            r = Exponential(a, context);
            break;
        case CellOp::Sin:
            r = SineOrCosine(a, false);
            break;
        case CellOp::Cos:
            r = SineOrCosine(a, true);
            break;
        case CellOp::Arctg:
            r = Arctangent(a);
            break;
    }
    // Finite operands, an infinite result, nothing said about it yet: beyond the
    // extended range.
    if (!Finite(r.v) && Finite(a.v) && Finite(b.v) && !context.raised) Raise(context, kOverflow, a);
    Centre(r, context);
    out = r;
}

}  // namespace quadint::cells
