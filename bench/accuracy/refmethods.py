"""Quadrature for the reference values of the hostile set (hostile.py), in mpmath and
without quadint. Two kinds of method, so that each reference is computed twice in ways
that share neither the integrand's code nor the quadrature:

- formula-driven 2D rules that integrate the formula text itself (formula_eval.py):
  tensor Gauss-Legendre on the cells of a rectangle split at given lines (`cells`), on
  the triangles of a polygon clipped at given lines, in collapsed (Duffy) coordinates
  (`triangles`; tanh-sinh instead where f is singular on an edge or at a corner), in
  polar coordinates about a point (`polar`: point singularities, circles), and nested
  tanh-sinh with breakpoints that follow a curve (`nested`);
- hand-written ones: closed forms, 1D integrals of hand-written functions (`quad1`,
  `chord`), exact rational integrals of piecewise polynomials over polygons
  (`exact_polynomial`) and the closed form of exp of a linear function over a triangle
  (`exp_linear`, divided differences: the integral of e^u over a triangle is twice its
  area times e[u1, u2, u3]).

Every Gauss-Legendre result is computed at two orders (n and n + 8) and refused unless
they agree to REL_CHECK; every tanh-sinh result is refused unless mpmath's own error
estimate is below it. Each case's two methods must then agree to 28 digits
(hostile_refs.py).

References: P. J. Davis, P. Rabinowitz, Methods of Numerical Integration (1984), 2.7
(Gauss-Legendre), 5.6 (collapsed coordinates); M. G. Duffy, SIAM J. Numer. Anal. 19
(1982) 1260-1262; H. Takahasi, M. Mori, Publ. RIMS 9 (1974) 721-741 (tanh-sinh).
"""

import math
from fractions import Fraction
from functools import lru_cache

import mpmath as mp

DPS = 40  # working digits; the references keep 34
REL_CHECK = mp.mpf(10) ** -34


class NotConverged(ArithmeticError):
    pass


def mpf(v):
    """An mpf from an exact value: a decimal text, an int, a fraction or an mpf (never a
    double, whose binary value differs from the decimal text quadint reads)."""
    if isinstance(v, mp.mpf):
        return v
    if isinstance(v, Fraction):
        return to_mp(v)
    if isinstance(v, (int, str)):
        return mp.mpf(v)
    raise TypeError(f"not an exact number: {v!r}")


# ---------------------------------------------------------------- Gauss-Legendre nodes


@lru_cache(maxsize=None)
def _gauss_legendre(n, dps):
    """Nodes and weights on [0, 1], by Newton's method on P_n from Chebyshev guesses."""
    with mp.workdps(dps + 10):
        nodes, weights = [], []
        for k in range(1, n + 1):
            x = mp.cos(mp.pi * (k - mp.mpf(1) / 4) / (n + mp.mpf(1) / 2))
            for _ in range(100):
                p0, p1 = mp.mpf(1), x
                for m in range(2, n + 1):
                    p0, p1 = p1, ((2 * m - 1) * x * p1 - (m - 1) * p0) / m
                dp = n * (x * p1 - p0) / (x * x - 1)
                step = p1 / dp
                x -= step
                if abs(step) < mp.mpf(10) ** -(dps + 8):
                    break
            p0, p1 = mp.mpf(1), x
            for m in range(2, n + 1):
                p0, p1 = p1, ((2 * m - 1) * x * p1 - (m - 1) * p0) / m
            dp = n * (x * p1 - p0) / (x * x - 1)
            nodes.append((1 - x) / 2)
            weights.append(1 / ((1 - x * x) * dp * dp))  # 2/((1-x^2)P'^2), halved for [0, 1]
        return [+v for v in nodes], [+w for w in weights]


def _checked(a, b, what):
    if abs(a - b) > REL_CHECK * max(abs(a), abs(b), mp.mpf(10) ** -300):
        raise NotConverged(f"{what}: orders disagree by {mp.nstr(abs(a - b), 3)} on "
                           f"{mp.nstr(a, 20)}")
    return b


# ---------------------------------------------------------------- polygons


def _point(p):
    return (mpf(p[0]), mpf(p[1]))


def _orient(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def _dedupe(poly):
    out = []
    for p in poly:
        if not out or p != out[-1]:
            out.append(p)
    while len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def convex_parts(region, second=False):
    """The region as convex polygons: itself when convex; a dart as the two triangles of
    the diagonal from its reflex corner, or with second=True as four triangles fanned
    from a point of its kernel (other triangles for the second method)."""
    poly = _dedupe([_point(p) for p in region])
    n = len(poly)
    turns = [_orient(poly[k - 1], poly[k], poly[(k + 1) % n]) for k in range(n)]
    pos, neg = sum(t > 0 for t in turns), sum(t < 0 for t in turns)
    if pos == 0 or neg == 0:
        return [poly]
    if n != 4 or min(pos, neg) != 1:
        raise ValueError("only quadrilaterals with one reflex corner are split")
    sign = 1 if pos > neg else -1
    r = next(k for k in range(4) if turns[k] * sign < 0)
    d, a, b, c = poly[r], poly[(r + 1) % 4], poly[(r + 2) % 4], poly[(r + 3) % 4]
    if not second:
        return [[d, a, b], [d, b, c]]
    for t in (mp.mpf(1) / 4, mp.mpf(1) / 3, mp.mpf(1) / 2):
        k = (d[0] + t * (b[0] - d[0]), d[1] + t * (b[1] - d[1]))
        tris = [[k, poly[i], poly[(i + 1) % 4]] for i in range(4)]
        if all(_orient(*tri) * sign > 0 for tri in tris):
            return tris
    raise ValueError("no kernel point found")


def clip(poly, a, b, c):
    """The part of the convex polygon where a x + b y <= c (any exact or mp type)."""
    out = []
    n = len(poly)
    for k in range(n):
        p, q = poly[k], poly[(k + 1) % n]
        fp = a * p[0] + b * p[1] - c
        fq = a * q[0] + b * q[1] - c
        if fp <= 0:
            out.append(p)
        if (fp < 0 < fq) or (fq < 0 < fp):
            t = fp / (fp - fq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    out = _dedupe(out)
    return out if len(out) >= 3 else []


def split(parts, lines):
    """Every part cut along each line (a, b, c): a x + b y = c, both sides kept."""
    for a, b, c in lines:
        nxt = []
        for part in parts:
            for s in (1, -1):
                piece = clip(part, s * a, s * b, s * c)
                if piece:
                    nxt.append(piece)
        parts = nxt
    return parts


def area(poly):
    n = len(poly)
    return abs(sum(poly[k][0] * poly[(k + 1) % n][1] - poly[(k + 1) % n][0] * poly[k][1]
                   for k in range(n))) / 2


# ---------------------------------------------------------------- formula-driven rules


def cells(f, xb, yb, order=20, order_y=None):
    """Tensor Gauss-Legendre on the cells of the rectangle cut at the breakpoints."""
    order_y = order_y or order
    xb, yb = [mpf(v) for v in xb], [mpf(v) for v in yb]

    def rule(nx, ny):
        gx, wx = _gauss_legendre(nx, DPS)
        gy, wy = _gauss_legendre(ny, DPS)
        total = mp.mpf(0)
        for x0, x1 in zip(xb, xb[1:]):
            hx = x1 - x0
            xs = [(x0 + hx * g, hx * w) for g, w in zip(gx, wx)]
            for y0, y1 in zip(yb, yb[1:]):
                hy = y1 - y0
                ys = [(y0 + hy * g, hy * w) for g, w in zip(gy, wy)]
                total += mp.fsum(wxx * wyy * f(x, y) for x, wxx in xs for y, wyy in ys)
        return total

    return _checked(rule(order, order_y), rule(order + 8, order_y + 8), "cells")


def _triangle_gl(f, A, B, C, n):
    g, w = _gauss_legendre(n, DPS)
    det = abs(_orient(A, B, C))
    total = mp.mpf(0)
    for s, ws in zip(g, w):
        for t, wt in zip(g, w):
            x = A[0] + s * (B[0] - A[0]) + s * t * (C[0] - B[0])
            y = A[1] + s * (B[1] - A[1]) + s * t * (C[1] - B[1])
            total += ws * wt * s * f(x, y)
    return det * total


def _triangle_ts(f, A, B, C):
    det = abs(_orient(A, B, C))

    def g(s, t):
        x = A[0] + s * (B[0] - A[0]) + s * t * (C[0] - B[0])
        y = A[1] + s * (B[1] - A[1]) + s * t * (C[1] - B[1])
        return s * f(x, y)

    value, error = mp.quad(g, [0, 1], [0, 1], error=True, maxdegree=8)
    if error > REL_CHECK * max(abs(value), mp.mpf(10) ** -300) * 10:
        raise NotConverged(f"tanh-sinh triangle: error {mp.nstr(error, 3)}")
    return det * value


def fan(poly, start=0):
    n = len(poly)
    return [(poly[start % n], poly[(start + k) % n], poly[(start + k + 1) % n])
            for k in range(1, n - 1)]


def triangles(f, region, lines=(), order=20, tanh_sinh=False, second=False, start=0):
    """f over the region cut at the lines, each convex piece fanned into triangles from
    its corner `start`, each triangle by collapsed Gauss-Legendre (or tanh-sinh)."""
    lines = [(mpf(a), mpf(b), mpf(c)) for a, b, c in lines]
    parts = split(convex_parts(region, second), lines)
    tris = [t for part in parts for t in fan(part, start)]
    if tanh_sinh:
        return mp.fsum(_triangle_ts(f, *t) for t in tris)
    lo = mp.fsum(_triangle_gl(f, *t, order) for t in tris)
    hi = mp.fsum(_triangle_gl(f, *t, order + 8) for t in tris)
    return _checked(lo, hi, "triangles")


def _ray_exit(poly, p, d):
    """Distance along the unit direction d from p (inside or on the boundary of the
    star-shaped polygon) to its boundary."""
    best = None
    n = len(poly)
    for k in range(n):
        a, b = poly[k], poly[(k + 1) % n]
        ex, ey = b[0] - a[0], b[1] - a[1]
        den = d[0] * ey - d[1] * ex
        if den == 0:
            continue
        wx, wy = a[0] - p[0], a[1] - p[1]
        t = (wx * ey - wy * ex) / den
        u = (wx * d[1] - wy * d[0]) / den
        if t > mp.mpf(10) ** -30 and -mp.mpf(10) ** -30 <= u <= 1 + mp.mpf(10) ** -30:
            best = t if best is None else min(best, t)
    return best


def polar(f, region, centre, radii=()):
    """f over a region star-shaped from centre, in polar coordinates about it (the
    Jacobian rho cancels a 1/r singularity there): theta split at the corners' angles,
    rho at the given radii; tanh-sinh both ways."""
    poly = _dedupe([_point(p) for p in region])
    c = _point(centre)
    radii = [mpf(r) for r in radii]
    angles = []
    for v in poly:
        if v != c:
            angles.append(mp.atan2(v[1] - c[1], v[0] - c[0]))
    if c in poly:  # a corner: theta spans the corner's angle only
        k = poly.index(c)
        a1 = mp.atan2(poly[(k + 1) % len(poly)][1] - c[1], poly[(k + 1) % len(poly)][0] - c[0])
        a0 = mp.atan2(poly[k - 1][1] - c[1], poly[k - 1][0] - c[0])
        lo, hi = min(a0, a1), max(a0, a1)
        if hi - lo > mp.pi:
            lo, hi = hi, lo + 2 * mp.pi
        pts = sorted({lo, hi} | {a + 2 * mp.pi * j for a in angles for j in (-1, 0, 1)
                                 if lo < a + 2 * mp.pi * j < hi})
    else:
        base = min(angles)
        pts = sorted({a if a >= base else a + 2 * mp.pi for a in angles}) + [base + 2 * mp.pi]

    def along(theta):
        d = (mp.cos(theta), mp.sin(theta))
        big_r = _ray_exit(poly, c, d)
        rs = [0] + [r for r in radii if r < big_r] + [big_r]
        return mp.quad(lambda rho: f(c[0] + rho * d[0], c[1] + rho * d[1]) * rho, rs)

    value, error = mp.quad(along, pts, error=True)
    if error > REL_CHECK * abs(value) * 10:
        raise NotConverged(f"polar: error {mp.nstr(error, 3)}")
    return value


def nested(f, xb, ybreaks, y0, y1):
    """f over [x0, x1] x [y0, y1], y inside x, each with tanh-sinh; ybreaks(x) gives the
    breakpoints in y (a curve where f has a kink) at x."""
    y0, y1 = mpf(y0), mpf(y1)

    def inner(x):
        pts = [y0] + sorted(b for b in ybreaks(x) if y0 < b < y1) + [y1]
        return mp.quad(lambda y: f(x, y), pts)

    value, error = mp.quad(inner, [mpf(v) for v in xb], error=True)
    if error > REL_CHECK * abs(value) * 10:
        raise NotConverged(f"nested: error {mp.nstr(error, 3)}")
    return value


def sliced(f, to_xy, pieces, v_range, order=30):
    """f over a region sliced in coordinates (u, v), (x, y) = to_xy(u, v) with unit
    Jacobian: u over pieces (u0, u1, end) and v over v_range(u), Gauss-Legendre both
    ways. end 0 or 1 names the end of the piece where f grows as |u - u_end|^-1/2:
    there u = u_end -+ w^2 makes the integrand smooth in w, and no node comes near the
    singular line (the formula is evaluated where it is accurate)."""

    def rule(n):
        g, w = _gauss_legendre(n, DPS)
        total = mp.mpf(0)
        for u0, u1, end in pieces:
            u0, u1 = mpf(u0), mpf(u1)
            span = mp.sqrt(u1 - u0)
            for gw, ww in zip(g, w):
                if end == 0:
                    u, du = u0 + (span * gw) ** 2, 2 * span * gw * span * ww
                elif end == 1:
                    u, du = u1 - (span * gw) ** 2, 2 * span * gw * span * ww
                else:
                    u, du = u0 + (u1 - u0) * gw, (u1 - u0) * ww
                v0, v1 = v_range(u)
                inner = mp.fsum(wv * f(*to_xy(u, v0 + (v1 - v0) * gv)) for gv, wv in zip(g, w))
                total += du * (v1 - v0) * inner
        return total

    return _checked(rule(order), rule(order + 8), "sliced")


def tanh_sinh(f, xb, yb):
    """f over a rectangle by 2D tanh-sinh with breakpoints (edge and corner
    singularities, a singular line along a breakpoint)."""
    value, error = mp.quad(f, [mpf(v) for v in xb], [mpf(v) for v in yb], error=True,
                           maxdegree=8)
    if error > REL_CHECK * abs(value) * 10:
        raise NotConverged(f"tanh-sinh: error {mp.nstr(error, 3)}")
    return value


# ---------------------------------------------------------------- hand-written rules


def quad1(g, pts):
    """1D integral of a hand-written g, tanh-sinh with breakpoints."""
    value, error = mp.quad(g, [mpf(v) for v in pts], error=True, maxdegree=10)
    if error > REL_CHECK * max(abs(value), mp.mpf(10) ** -300) * 10:
        raise NotConverged(f"quad1: error {mp.nstr(error, 3)}")
    return value


def gauss(a, c, lo, hi):
    """The integral of exp(-a (x - c)^2) over [lo, hi]."""
    a, c, lo, hi = mpf(a), mpf(c), mpf(lo), mpf(hi)
    s = mp.sqrt(a)
    return mp.sqrt(mp.pi / a) / 2 * (mp.erf(s * (hi - c)) - mp.erf(s * (lo - c)))


def lorentz(w2, u, lo, hi):
    """The integral of 1 / (w2 + (x - u)^2) over [lo, hi]."""
    w2, u, lo, hi = mpf(w2), mpf(u), mpf(lo), mpf(hi)
    w = mp.sqrt(w2)
    return (mp.atan((hi - u) / w) - mp.atan((lo - u) / w)) / w


def abs_int(c, lo, hi):
    """The integral of |x - c| over [lo, hi], c inside."""
    c, lo, hi = mpf(c), mpf(lo), mpf(hi)
    return ((c - lo) ** 2 + (hi - c) ** 2) / 2


def _chord(parts, x):
    """Length of the vertical line at x inside the union of convex parts."""
    total = 0
    for poly in parts:
        ys = []
        n = len(poly)
        for k in range(n):
            (ax, ay), (bx, by) = poly[k], poly[(k + 1) % n]
            if ax == bx:
                if ax == x:
                    ys += [ay, by]
                continue
            if min(ax, bx) <= x <= max(ax, bx):
                ys.append(ay + (x - ax) * (by - ay) / (bx - ax))
        if ys:
            total += max(ys) - min(ys)
    return total


def chord(g, region, breaks=()):
    """The integral of g(x) over the region: g times the length of the vertical chord,
    which is linear between the corners' abscissae (taken exactly, as fractions), so
    the 1D integral splits there and at g's own breakpoints."""
    parts = [[(Fraction(str(x)), Fraction(str(y))) for x, y in part]
             for part in _exact_parts(region)]
    xs = sorted({p[0] for part in parts for p in part})
    total = mp.mpf(0)
    for x0, x1 in zip(xs, xs[1:]):
        # two exact values inside the interval give the line (the ends may be corners
        # where a vertical side adds its length)
        xa, xb = x0 + (x1 - x0) / 3, x0 + 2 * (x1 - x0) / 3
        la, lb = _chord(parts, xa), _chord(parts, xb)
        slope = (lb - la) / (xb - xa)
        a, m = to_mp(la - slope * (xa - x0)), to_mp(slope)
        fx0, fx1 = to_mp(x0), to_mp(x1)
        pts = [fx0] + sorted(mpf(b) for b in breaks if fx0 < mpf(b) < fx1) + [fx1]
        total += quad1(lambda x, a=a, m=m, fx0=fx0: g(x) * (a + m * (x - fx0)), pts)
    return total


def _exact_parts(region):
    """convex_parts in fractions."""
    poly = _dedupe([(Fraction(str(x)), Fraction(str(y))) for x, y in region])
    n = len(poly)
    turns = [_orient(poly[k - 1], poly[k], poly[(k + 1) % n]) for k in range(n)]
    pos, neg = sum(t > 0 for t in turns), sum(t < 0 for t in turns)
    if pos == 0 or neg == 0:
        return [poly]
    sign = 1 if pos > neg else -1
    r = next(k for k in range(4) if turns[k] * sign < 0)
    d, a, b, c = poly[r], poly[(r + 1) % 4], poly[(r + 2) % 4], poly[(r + 3) % 4]
    return [[d, a, b], [d, b, c]]


# exact polynomials: dicts {(i, j): Fraction} for the sum of c x^i y^j


def poly_mul(p, q):
    out = {}
    for (i, j), a in p.items():
        for (k, l), b in q.items():
            out[(i + k, j + l)] = out.get((i + k, j + l), 0) + a * b
    return out


def poly_pow(p, n):
    out = {(0, 0): Fraction(1)}
    for _ in range(n):
        out = poly_mul(out, p)
    return out


def _triangle_exact(poly, A, B, C):
    """The exact integral of the polynomial over the triangle: x and y as linear
    polynomials in (s, t) on the unit simplex, whose monomials integrate to
    a! b! / (a + b + 2)!."""
    x = {(0, 0): A[0], (1, 0): B[0] - A[0], (0, 1): C[0] - A[0]}
    y = {(0, 0): A[1], (1, 0): B[1] - A[1], (0, 1): C[1] - A[1]}
    total = Fraction(0)
    for (i, j), coef in poly.items():
        term = poly_mul(poly_pow(x, i), poly_pow(y, j))
        for (a, b), c in term.items():
            total += coef * c * Fraction(math.factorial(a) * math.factorial(b),
                                         math.factorial(a + b + 2))
    return abs(_orient(A, B, C)) * total


def exact_polynomial(region, lines, piece_polynomial):
    """The exact integral over the region cut at the lines (fractions) of a piecewise
    polynomial: piece_polynomial(centroid) gives the polynomial valid on the piece."""
    lines = [(Fraction(str(a)), Fraction(str(b)), Fraction(str(c))) for a, b, c in lines]
    parts = split(_exact_parts(region), lines)
    total = Fraction(0)
    for part in parts:
        cx = sum(p[0] for p in part) / len(part)
        cy = sum(p[1] for p in part) / len(part)
        poly = piece_polynomial(cx, cy)
        for tri in fan(part):
            total += _triangle_exact(poly, *tri)
    return total


def exp_linear(region, a, b, c=0, scale=1):
    """The integral of scale * exp(a x + b y + c) over the region (a, b, c may be
    complex), in closed form: on each triangle 2 |T| e[u1, u2, u3] with the confluent
    divided differences where values repeat."""
    total = mp.mpc(0)
    with mp.workdps(DPS + 30):  # divided differences of close values cancel
        for tri in (t for part in _exact_parts(region) for t in fan(part)):
            pts = [(to_mp(x), to_mp(y)) for x, y in tri]
            u = [a * x + b * y + c for x, y in pts]
            total += abs(_orient(*pts)) * _divided_exp(u)
        total *= scale
    return +total


def _divided_exp(u):
    u1, u2, u3 = sorted(u, key=lambda z: (mp.re(z), mp.im(z)))
    if u1 == u2 == u3:
        return mp.exp(u1) / 2
    if u1 == u2:
        u1, u3 = u3, u1
    if u2 == u3:  # e[u1, u2, u2]
        d = u2 - u1
        return (mp.exp(u2) * d - (mp.exp(u2) - mp.exp(u1))) / (d * d)
    return (mp.exp(u1) / ((u1 - u2) * (u1 - u3)) + mp.exp(u2) / ((u2 - u1) * (u2 - u3))
            + mp.exp(u3) / ((u3 - u1) * (u3 - u2)))


def to_mp(q):
    """A fraction as an mpf at the working precision."""
    return mp.mpf(q.numerator) / q.denominator
