// The mapping's jets and the program's run over one cell. The mapping is bilinear,
// x = X0 + Xu u + Xv v + Xuv u v: its range over a cell is that of its four corners,
// its derivatives are affine, and its Jacobian x_u y_v - x_v y_u is affine in u and v
// (the u v terms cancel), so J's range is that of the corners as well.
#include "integration/cells/AnalyseCell.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "integration/cells/JetOps.h"

namespace quadint::cells {
namespace {

// Whether a x b rounded to p is exact: Dekker's product, the factors split in halves of
// 32 bits (Veltkamp) whose products are exact. An overflow gives NaN: not exact.
bool ProductIsExact(long double a, long double b, long double p) {
    constexpr long double kSplit = 0x1p32L + 1;
    const auto split = [](long double x, long double& hi, long double& lo) {
        const long double t = kSplit * x;
        hi = t - (t - x);
        lo = x - hi;
    };
    long double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const long double error = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return error == 0;
}

// Whether a + b rounded is exact (Knuth's TwoSum).
bool SumIsExact(long double a, long double b) {
    const long double s = a + b, bb = s - a;
    return (a - (s - bb)) + (b - bb) == 0 && std::isfinite(s);
}

// a / 4, exact but where a bound would come within kFloor of 0 (Interval.h).
Interval Quarter(const Interval& a) {
    const auto tiny = [](long double x) { return x != 0 && std::fabs(x) < 4 * kFloor; };
    if (tiny(a.lo) || tiny(a.hi)) return Point(0.25L) * a;
    return {a.lo / 4, a.hi / 4};
}

// The bilinear form a0 + au u + av v + auv u v, each coefficient enclosed; a value at a
// point as a midpoint with a radius: the coefficients' radii and the rounding of the
// four terms (far cheaper than interval products, and the mapping is evaluated at five
// points a cell).
struct Bilinear {
    Interval a0, au, av, auv;
    long double p[4] = {0, 0, 0, 0};              // the corners, where the form comes from them
    long double m0 = 0, mu = 0, mv = 0, muv = 0;  // midpoints
    long double r0 = 0, ru = 0, rv = 0, ruv = 0;  // their radii
    bool fromCorners = false;

    void Prepare() {
        const auto split = [](const Interval& a, long double& m, long double& r) {
            m = Mid(a);
            r = Up(std::max(a.hi - m, m - a.lo));
            if (a.lo == a.hi) r = 0;
        };
        split(a0, m0, r0), split(au, mu, ru), split(av, mv, rv), split(auv, muv, ruv);
    }

    Interval At(long double u, long double v, Sides sides = Sides::Widened) const {
        const long double uv = u * v;  // exact or nearly: |u|, |v| <= 1
        const long double t0 = mu * u, t1 = mv * v, t2 = muv * uv;
        const long double mid = m0 + t0 + t1 + t2;
        const long double terms = std::fabs(m0) + std::fabs(t0) + std::fabs(t1) + std::fabs(t2);
        if (r0 == 0 && ru == 0 && rv == 0 && ruv == 0) {
            if (terms == 0) return {0, 0};
            // Exact coefficients and no rounding on the way.
            if (sides == Sides::Exact && ProductIsExact(u, v, uv) && ProductIsExact(mu, u, t0) &&
                ProductIsExact(mv, v, t1) && ProductIsExact(muv, uv, t2) && SumIsExact(m0, t0) &&
                SumIsExact(m0 + t0, t1) && SumIsExact(m0 + t0 + t1, t2))
                return Point(mid);
        }
        const long double radius =
            r0 + ru * std::fabs(u) + rv * std::fabs(v) + ruv * std::fabs(uv) + terms * 0x1p-59L;
        const Interval r{Down(mid - radius), Up(mid + radius)};
        return r.lo <= 0 && r.hi >= 0 && fromCorners ? AtFromCorners(u, v) : r;
    }

    // Near 0, the value as the integration's mapping makes it, 0.25 sum p_k n_k(u, v)
    // with n_1 = (1 - u)(1 - v)..., in interval arithmetic: exactly 0 where it is (along a
    // side of B on the axis, say), where the rounding of the form above would leave a
    // sliver below 0 under SQRT or LN.
    Interval AtFromCorners(long double u, long double v) const {
        const Interval one = Point(1), pu = Point(u), pv = Point(v);
        const Interval n[4] = {(one - pu) * (one - pv), (one + pu) * (one - pv),
                               (one + pu) * (one + pv), (one - pu) * (one + pv)};
        return Point(0.25L) *
               (Point(p[0]) * n[0] + Point(p[1]) * n[1] + Point(p[2]) * n[2] + Point(p[3]) * n[3]);
    }

    // d/du over v in [v0, v1]: au + auv v; exactly au where auv is exactly 0.
    Interval AlongU(long double v0, long double v1) const {
        return IsZero(auv) ? au : au + auv * Interval{v0, v1};
    }
    Interval AlongV(long double u0, long double u1) const {
        return IsZero(auv) ? av : av + auv * Interval{u0, u1};
    }
};

Bilinear FromCorners(long double c1, long double c2, long double c3, long double c4) {
    const Interval p1 = Point(c1), p2 = Point(c2), p3 = Point(c3), p4 = Point(c4);
    Bilinear b;
    b.a0 = Quarter(p1 + p2 + p3 + p4);
    b.au = Quarter(p2 + p3 - p1 - p4);
    b.av = Quarter(p3 + p4 - p1 - p2);
    b.auv = Quarter(p1 + p3 - p2 - p4);
    b.p[0] = c1, b.p[1] = c2, b.p[2] = c3, b.p[3] = c4;
    b.fromCorners = true;
    b.Prepare();
    return b;
}

Interval CornerHull(const Bilinear& b, long double u0, long double u1, long double v0,
                    long double v1, Sides sides = Sides::Widened) {
    return Hull(Hull(b.At(u0, v0, sides), b.At(u1, v0, sides)),
                Hull(b.At(u0, v1, sides), b.At(u1, v1, sides)));
}

// The mapping of one quadrilateral: x and y, and J = s (D0 + Du u + Dv v), s the sign D
// keeps over the square (the classification makes sure it keeps one; rounding may leave
// D a hair below 0 where it vanishes).
struct Mapping {
    Corners corners{};
    Bilinear x, y, d;
    long double sign = 1;
    Interval ju, jv;  // J's constant derivatives
};

bool SameCorners(const Corners& a, const Corners& b) {
    const long double pa[8] = {a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, a.x4, a.y4};
    const long double pb[8] = {b.x1, b.y1, b.x2, b.y2, b.x3, b.y3, b.x4, b.y4};
    for (int k = 0; k < 8; ++k)
        if (!(pa[k] == pb[k]) && !(std::isnan(pa[k]) && std::isnan(pb[k]))) return false;
    return true;
}

// The mapping of the corners, made once while the corners stay the same (a cell
// analysis runs for many cells of one quadrilateral).
const Mapping& MappingOf(const Corners& p) {
    thread_local Mapping m;
    thread_local bool made = false;
    if (made && SameCorners(m.corners, p)) return m;
    m.corners = p;
    m.x = FromCorners(p.x1, p.x2, p.x3, p.x4);
    m.y = FromCorners(p.y1, p.y2, p.y3, p.y4);
    const Bilinear& x = m.x;
    const Bilinear& y = m.y;
    m.d = Bilinear{x.au * y.av - x.av * y.au, x.au * y.auv - x.auv * y.au,
                   x.auv * y.av - x.av * y.auv, Point(0)};
    m.d.Prepare();
    long double largest = 0;
    m.sign = 1;
    for (long double u : {-1.0L, 1.0L})
        for (long double v : {-1.0L, 1.0L}) {
            const long double mid = Mid(m.d.At(u, v));
            if (std::fabs(mid) > largest) largest = std::fabs(mid), m.sign = mid < 0 ? -1 : 1;
        }
    m.ju = m.sign < 0 ? -m.d.au : m.d.au;
    m.jv = m.sign < 0 ? -m.d.av : m.d.av;
    made = true;
    return m;
}

Jet CoordinateJet(const Bilinear& b, long double u0, long double u1, long double v0, long double v1,
                  long double uc, long double vc, Sides sides) {
    Jet j;
    j.v = CornerHull(b, u0, u1, v0, v1, sides);
    j.c = b.At(uc, vc, sides);
    j.u1 = b.AlongU(v0, v1);
    j.w1 = b.AlongV(u0, u1);
    return j;
}

Jet JacobianJet(const Mapping& m, long double u0, long double u1, long double v0, long double v1,
                long double uc, long double vc) {
    const auto oriented = [&m](Interval a) {
        a = m.sign < 0 ? -a : a;
        a.lo = std::max(0.0L, a.lo);
        return a;
    };
    Jet j;
    j.v = oriented(CornerHull(m.d, u0, u1, v0, v1));
    j.c = oriented(m.d.At(uc, vc));
    j.u1 = m.ju;
    j.w1 = m.jv;
    return j;
}

std::optional<long double> Bound(const Interval& second, unsigned flags, unsigned across) {
    if (flags & (across | kSteep | kNotIntegrable)) return std::nullopt;
    if (!IsFinite(second)) return std::nullopt;
    return Mag(second);
}

// Restores the processor's sticky exception flags on leaving.
class KeepExceptionFlags {
  public:
    KeepExceptionFlags() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~KeepExceptionFlags() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    KeepExceptionFlags(const KeepExceptionFlags&) = delete;
    KeepExceptionFlags& operator=(const KeepExceptionFlags&) = delete;

  private:
    std::fexcept_t saved_;
};

}  // namespace

CellBounds AnalyseCell(const CellProgram& program, const Corners& p, long double u0, long double u1,
                       long double v0, long double v1, Sides sides) {
    const KeepExceptionFlags keep;
    thread_local std::vector<Jet> registers;
    if (registers.size() < program.registers()) registers.resize(program.registers());

    const long double uc = u0 / 2 + u1 / 2, vc = v0 / 2 + v1 / 2;
    CellContext context;
    context.du = {Down(u0 - uc), Up(u1 - uc)};
    context.dv = {Down(v0 - vc), Up(v1 - vc)};
    context.flags = program.constantFlags();

    const Mapping& m = MappingOf(p);
    registers[CellProgram::kXRegister] = CoordinateJet(m.x, u0, u1, v0, v1, uc, vc, sides);
    registers[CellProgram::kYRegister] = CoordinateJet(m.y, u0, u1, v0, v1, uc, vc, sides);

    const std::vector<Jet>& constants = program.constants();
    const auto read = [&](std::uint32_t operand) -> const Jet& {
        return operand & CellProgram::kConstantBit ? constants[operand & ~CellProgram::kConstantBit]
                                                   : registers[operand];
    };
    for (const CellInstruction& i : program.code()) {
        if (i.op == CellOp::Power)
            ApplyPower(read(i.a), i.exponent, registers[i.result], context);
        else
            ApplyJet(i.op, read(i.a), read(i.b), registers[i.result], context);
    }

    const Jet f = read(program.result());
    const Jet jacobian = JacobianJet(m, u0, u1, v0, v1, uc, vc);
    Jet g;
    ApplyJet(CellOp::Mul, f, jacobian, g, context);

    CellBounds b;
    b.g = g.v;
    b.f = f.v;
    b.gu = g.u1, b.gv = g.w1, b.guu = g.u2, b.gvv = g.w2;
    b.flags = context.flags;
    b.Muu = Bound(g.u2, b.flags, kKinkU | kStepU);
    b.Mvv = Bound(g.w2, b.flags, kKinkV | kStepV);
    const Interval& xs = registers[CellProgram::kXRegister].v;
    const Interval& ys = registers[CellProgram::kYRegister].v;
    b.where = {xs.lo, xs.hi, ys.lo, ys.hi};
    b.jacobianMax = jacobian.v.hi;
    b.constantsDelta = std::isnan(f.delta) ? kInf : 2 * f.delta;
    b.issueSlopeU = context.issueSlopeU;
    b.issueSlopeV = context.issueSlopeV;
    b.crossings = context.crossings;
    b.crossingU = context.crossingU;
    b.crossingV = context.crossingV;
    return b;
}

}  // namespace quadint::cells
