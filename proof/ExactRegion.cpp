// Turns are signs of exact rational cross products; the meeting of opposite sides the
// classic orientation test (segments cross when each one's ends lie strictly on both
// sides of the other; they touch when an end lies on the other segment).
#include "proof/ExactRegion.h"

#include <algorithm>

#include "integration/RegionClasses.h"

namespace quadint::proof {
namespace {

// The sign of (b - a) x (c - b).
int Turn(const ExactPoint& a, const ExactPoint& b, const ExactPoint& c) {
    Rational bax, bay, cbx, cby, left, right;
    fmpq_sub(bax.get(), b.x.get(), a.x.get());
    fmpq_sub(bay.get(), b.y.get(), a.y.get());
    fmpq_sub(cbx.get(), c.x.get(), b.x.get());
    fmpq_sub(cby.get(), c.y.get(), b.y.get());
    fmpq_mul(left.get(), bax.get(), cby.get());
    fmpq_mul(right.get(), bay.get(), cbx.get());
    return fmpq_cmp(left.get(), right.get());
}

bool Between(const Rational& a, const Rational& b, const Rational& p) {
    const bool aFirst = fmpq_cmp(a.get(), b.get()) <= 0;
    const Rational& low = aFirst ? a : b;
    const Rational& high = aFirst ? b : a;
    return fmpq_cmp(low.get(), p.get()) <= 0 && fmpq_cmp(p.get(), high.get()) <= 0;
}

// p lies in the box spanned by a and b (it is known to be on their line).
bool WithinBox(const ExactPoint& a, const ExactPoint& b, const ExactPoint& p) {
    return Between(a.x, b.x, p.x) && Between(a.y, b.y, p.y);
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// a + s1 b + s2 c + s3 d over 4, for the mapping's coefficients.
Rational Quarter(const Rational& a, const Rational& b, const Rational& c, const Rational& d, int sb,
                 int sc, int sd) {
    Rational sum;
    fmpq_set(sum.get(), a.get());
    const auto add = [&](const Rational& v, int s) {
        if (s > 0) {
            fmpq_add(sum.get(), sum.get(), v.get());
        } else {
            fmpq_sub(sum.get(), sum.get(), v.get());
        }
    };
    add(b, sb);
    add(c, sc);
    add(d, sd);
    fmpq_div_2exp(sum.get(), sum.get(), 2);
    return sum;
}

// The piece with corners P1..P4 at (-1,-1), (1,-1), (1,1), (-1,1), its Jacobian taken
// with the sign `orientation` of its turns.
Piece MakePiece(const std::array<const ExactPoint*, 4>& p, int orientation) {
    Piece piece;
    for (int axis = 0; axis < 2; ++axis) {
        const auto v = [&](std::size_t k) -> const Rational& {
            return axis == 0 ? p[k]->x : p[k]->y;
        };
        std::array<Rational, 4>& c = axis == 0 ? piece.x : piece.y;
        // N1 = (1-xi)(1-eta)/4, N2 = (1+xi)(1-eta)/4, N3 = (1+xi)(1+eta)/4, N4 = (1-xi)(1+eta)/4
        c[0] = Quarter(v(0), v(1), v(2), v(3), 1, 1, 1);
        Rational minus;
        fmpq_neg(minus.get(), v(0).get());
        c[1] = Quarter(minus, v(1), v(2), v(3), 1, 1, -1);
        c[2] = Quarter(minus, v(1), v(2), v(3), -1, 1, 1);
        c[3] = Quarter(v(0), v(1), v(2), v(3), -1, 1, -1);
    }
    // J = x_xi y_eta - x_eta y_xi with x_xi = a1 + a3 eta, x_eta = a2 + a3 xi, ...:
    // (a1 b2 - a2 b1) + (a1 b3 - a3 b1) xi + (a3 b2 - a2 b3) eta.
    const auto cross = [](const Rational& p1, const Rational& q1, const Rational& p2,
                          const Rational& q2) {
        Rational l, r;
        fmpq_mul(l.get(), p1.get(), q1.get());
        fmpq_mul(r.get(), p2.get(), q2.get());
        fmpq_sub(l.get(), l.get(), r.get());
        return l;
    };
    const auto& a = piece.x;
    const auto& b = piece.y;
    piece.jacobian[0] = cross(a[1], b[2], a[2], b[1]);
    piece.jacobian[1] = cross(a[1], b[3], a[3], b[1]);
    piece.jacobian[2] = cross(a[3], b[2], a[2], b[3]);
    if (orientation < 0) {
        for (Rational& j : piece.jacobian) fmpq_neg(j.get(), j.get());
    }
    return piece;
}

// The sign of a piece's nonzero turns (they agree), 0 when all are straight.
int Orientation(const std::array<const ExactPoint*, 4>& p) {
    for (std::size_t k = 0; k < 4; ++k) {
        const int t = Sign(Turn(*p[(k + 3) % 4], *p[k], *p[(k + 1) % 4]));
        if (t != 0) return t;
    }
    return 0;
}

}  // namespace

ExactRegion DescribeRegion(const std::array<ExactPoint, 4>& c) {
    ExactRegion result;
    Region& r = result.region;
    r = ClassifyExactly(
        c,
        [](const ExactPoint& a, const ExactPoint& b, const ExactPoint& p) {
            return Sign(Turn(a, b, p));
        },
        WithinBox);
    if (r.kind == RegionKind::Convex || r.kind == RegionKind::Degenerate) {
        int positive = 0;
        for (int t : r.turns) positive += t > 0;
        const bool flat = std::all_of(r.turns.begin(), r.turns.end(), [](int t) { return t == 0; });
        const std::array<const ExactPoint*, 4> p{&c[0], &c[1], &c[2], &c[3]};
        if (!flat) result.pieces.push_back(MakePiece(p, positive > 0 ? 1 : -1));
        return result;
    }
    if (r.kind == RegionKind::NonConvex) {
        // The triangles (R, N, O, O) and (R, V, O, O): their side xi = -1 (from O back
        // to R) is the diagonal, inside B.
        const auto rx = static_cast<std::size_t>(r.reflex);
        const ExactPoint& reflex = c[rx];
        const ExactPoint& opposite = c[(rx + 2) % 4];
        for (const std::size_t side : {1u, 3u}) {
            const std::array<const ExactPoint*, 4> p{&reflex, &c[(rx + side) % 4], &opposite,
                                                     &opposite};
            const int orientation = Orientation(p);
            if (orientation == 0) continue;  // cannot happen: the triangle has area
            Piece piece = MakePiece(p, orientation);
            piece.onBoundary[0] = false;
            result.pieces.push_back(std::move(piece));
        }
    }
    return result;
}

}  // namespace quadint::proof
