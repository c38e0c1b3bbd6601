#!/usr/bin/python3
"""The reference values of ProofReferences.h, computed without quadint.

mpmath values (40 digits): B is cut at the lines where f has a kink into convex
pieces, each piece into triangles (a fan from two different corners: both must agree
to 32 digits), and each triangle is integrated by mpmath's quadrature in collapsed
coordinates, or a closed form where there is one.

Exact values of polynomials: the polygon cut into triangles, each monomial integrated
exactly over each triangle (x = a + s (b - a) + t (c - a), the integral of s^i t^j
over the unit triangle being i! j! / (i + j + 2)!) with Python's Fractions. The same
for the corners rounded to the nearest 80-bit binary value, the reading that --prove
must not make.

Prints the C++ rows; needs python3-mpmath.
"""
from fractions import Fraction
from math import factorial

import mpmath as mp

mp.mp.dps = 40

DEFAULT = [("1", "1"), ("1", "-1"), ("-1", "-1"), ("-1", "1")]
QUAD = [("0.1", "-0.2"), ("2.3", "0.1"), ("1.9", "1.7"), ("-0.3", "1.2")]
DART = [("0", "0"), ("2", "1"), ("0", "2"), ("0.5", "1")]
UNIT = [("0", "0"), ("1", "0"), ("1", "1"), ("0", "1")]
WEDGE = [("0", "0"), ("1", "0"), ("1", "0.05"), ("0", "1")]


def clip(poly, a, b, c):
    """The part of the convex polygon where a x + b y <= c."""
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
    return out


def triangle(f, A, B, C):
    ux, uy = B[0] - A[0], B[1] - A[1]
    vx, vy = C[0] - A[0], C[1] - A[1]
    det = abs(ux * vy - uy * vx)
    g = lambda s, t: f(A[0] + s * ux + t * vx, A[1] + s * uy + t * vy)
    return det * mp.quad(lambda s: mp.quad(lambda t: g(s, t), [0, 1 - s]), [0, 1])


def polygon(f, poly, start):
    n = len(poly)
    p = poly[start:] + poly[:start]
    return sum(triangle(f, p[0], p[k], p[k + 1]) for k in range(1, n - 1))


def numeric(f, corners, cuts=(), convex_parts=None):
    pts = [(mp.mpf(x), mp.mpf(y)) for x, y in corners]
    parts = convex_parts(pts) if convex_parts else [pts]
    for a, b, c in cuts:
        parts = [q for part in parts for q in (clip(part, a, b, c), clip(part, -a, -b, -c))
                 if len(q) >= 3]
    one = sum(polygon(f, part, 0) for part in parts)
    two = sum(polygon(f, part, 1) for part in parts)
    assert abs(one - two) <= mp.mpf(10) ** -32 * max(1, abs(one)), (one, two)
    return one


def dart_parts(pts):
    # The reflex corner P4: the triangles (P4, P1, P2) and (P4, P2, P3).
    return [[pts[3], pts[0], pts[1]], [pts[3], pts[1], pts[2]]]


# --- exact polynomials --------------------------------------------------------------

def poly_mul(p, q):
    out = {}
    for (i, j), a in p.items():
        for (k, l), b in q.items():
            out[(i + k, j + l)] = out.get((i + k, j + l), 0) + a * b
    return out


def poly_add(p, q):
    out = dict(p)
    for k, v in q.items():
        out[k] = out.get(k, 0) + v
    return out


def exact_triangle(monomials, A, B, C):
    """monomials: {(p, q): c} for c x^p y^q."""
    ux, uy = B[0] - A[0], B[1] - A[1]
    vx, vy = C[0] - A[0], C[1] - A[1]
    det = abs(ux * vy - uy * vx)
    x = {(0, 0): A[0], (1, 0): ux, (0, 1): vx}  # in s, t
    y = {(0, 0): A[1], (1, 0): uy, (0, 1): vy}
    total = Fraction(0)
    for (p, q), c in monomials.items():
        term = {(0, 0): Fraction(c)}
        for _ in range(p):
            term = poly_mul(term, x)
        for _ in range(q):
            term = poly_mul(term, y)
        for (i, j), a in term.items():
            total += a * Fraction(factorial(i) * factorial(j), factorial(i + j + 2))
    return det * total


def exact(monomials, pts, parts):
    return sum(exact_triangle(monomials, *t) for t in parts(pts))


def fan(pts):
    return [(pts[0], pts[k], pts[k + 1]) for k in range(1, len(pts) - 1)]


def dart_triangles(pts):
    return [(pts[3], pts[0], pts[1]), (pts[3], pts[1], pts[2])]


def nearest_extended(text):
    """The decimal rounded to the nearest 64-bit-mantissa binary value (ties to even)."""
    v = Fraction(text)
    if v == 0:
        return v
    sign = -1 if v < 0 else 1
    v = abs(v)
    e = 0
    while v >= 2:
        v /= 2
        e += 1
    while v < 1:
        v *= 2
        e -= 1
    m = v * 2 ** 63
    whole = m.numerator // m.denominator
    rest = m - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * Fraction(whole) * Fraction(2) ** (e - 63)


def parse_poly(terms):
    """c x^p y^q + ... given as a list of (coefficient text, p, q)."""
    out = {}
    for c, p, q in terms:
        out[(p, q)] = out.get((p, q), 0) + Fraction(c)
    return out


def exact_row(name, formula, corners, terms, parts):
    mon = parse_poly(terms)
    dec = [(Fraction(x), Fraction(y)) for x, y in corners]
    bin_ = [(nearest_extended(x), nearest_extended(y)) for x, y in corners]
    value = exact(mon, dec, parts)
    binary = exact(mon, bin_, parts)
    print('    {"%s", "%s", {%s}, "%s", "%s"},' % (
        name, formula, ", ".join('"%s", "%s"' % c for c in corners),
        "%d/%d" % (value.numerator, value.denominator),
        "%d/%d" % (binary.numerator, binary.denominator)))


def numeric_row(name, formula, corners, tol, value):
    print('    {"%s", "%s", {%s}, %s, "%s"},' % (
        name, formula, ", ".join('"%s", "%s"' % c for c in corners), tol,
        mp.nstr(value, 36, strip_zeros=False)))


def main():
    e, pi, sqrt, erf = mp.e, mp.pi, mp.sqrt, mp.erf
    print("// Smooth, kinked and edge-singular integrands: name, formula, corners, tolerance,")
    print("// the integral to 36 digits.")
    numeric_row("gauss", "EXP(-X*X-Y*Y)", DEFAULT, "1e-10", pi * erf(1) ** 2)
    numeric_row("oscillatory", "COS(2*PI*0.3+0.7*X+0.4*Y)", QUAD, "1e-10",
                numeric(lambda x, y: mp.cos(2 * pi * mp.mpf("0.3") + mp.mpf("0.7") * x
                                            + mp.mpf("0.4") * y), QUAD))
    numeric_row("corner peak", "1/((1+0.5*X+0.3*Y)*(1+0.5*X+0.3*Y)*(1+0.5*X+0.3*Y))", QUAD,
                "1e-10",
                numeric(lambda x, y: 1 / (1 + mp.mpf("0.5") * x + mp.mpf("0.3") * y) ** 3, QUAD))
    numeric_row("narrow peak", "EXP(-20000*(X*X+Y*Y))", DEFAULT, "1e-10",
                pi / 20000 * erf(sqrt(20000)) ** 2)
    numeric_row("mixed", "SQRT(X*X+Y*Y+1)*LN(3+X)", QUAD, "1e-10",
                numeric(lambda x, y: sqrt(x * x + y * y + 1) * mp.log(3 + x), QUAD))
    numeric_row("dart", "EXP(-X*Y)", DART, "1e-10",
                numeric(lambda x, y: mp.exp(-x * y), DART, convex_parts=dart_parts))
    numeric_row("arctangent", "ARCTG(5*X+Y+1)", DEFAULT, "1e-10",
                numeric(lambda x, y: mp.atan(5 * x + y + 1), DEFAULT))
    numeric_row("aligned kink", "ABS(X-0.3)*EXP(Y)", DEFAULT, "1e-8",
                mp.mpf("1.09") * (e - 1 / e))
    numeric_row("oblique kink", "ABS(X-Y)*EXP(X)", DEFAULT, "1e-6",
                numeric(lambda x, y: abs(x - y) * mp.exp(x), DEFAULT, cuts=[(1, -1, 0)]))
    numeric_row("edge root", "SQRT(X+1)", DEFAULT, "1e-10", 8 * sqrt(2) / 3)
    numeric_row("edge circle", "SQRT(1-X*X)", DEFAULT, "1e-10", pi)
    numeric_row("decimal edge", "SQRT(X-0.1)", [("0.1", "0"), ("1", "0"), ("1", "1"), ("0.1", "1")],
                "1e-10", mp.mpf(2) / 3 * mp.mpf("0.9") ** mp.mpf(1.5))
    # Integrable singularities: closed forms, each checked against mpmath's quadrature
    # split at the singular point or line.
    def checked(closed, f, xs, ys=(0, 1)):
        quad = mp.quad(f, list(xs), list(ys))
        assert abs(closed - quad) < mp.mpf(10) ** -28 * max(1, abs(closed)), (closed, quad)
        return closed

    numeric_row("edge log", "LN(X)", UNIT, "1e-10", checked(mp.mpf(-1), lambda x, y: mp.log(x), [0, 1]))
    numeric_row("edge x log x", "X*LN(X)", UNIT, "1e-10",
                checked(mp.mpf(-1) / 4, lambda x, y: x * mp.log(x), [0, 1]))
    numeric_row("corner inverse root", "1/SQRT(X+Y)", UNIT, "1e-10",
                checked(mp.mpf(8) / 3 * (sqrt(2) - 1), lambda x, y: 1 / sqrt(x + y), [0, 1]))
    numeric_row("corner log", "LN(X*X+Y*Y)", UNIT, "1e-10",
                checked(mp.log(2) - 3 + pi / 2, lambda x, y: mp.log(x * x + y * y), [0, 1]))
    c = mp.mpf("0.7071067811865476")
    numeric_row("line log", "LN(ABS(X-0.7071067811865476))", UNIT, "1e-10",
                checked(c * mp.log(c) + (1 - c) * mp.log(1 - c) - 1,
                        lambda x, y: mp.log(abs(x - c)), [0, c, 1]))
    px, py = mp.mpf("0.3"), mp.mpf("0.6")

    def quarter(a, b):  # the integral of ln(x^2 + y^2) over [0, a] x [0, b]
        return a * b * (mp.log(a * a + b * b) - 3) + a * a * mp.atan(b / a) + b * b * mp.atan(a / b)

    numeric_row("point log", "LN((X-0.3)*(X-0.3)+(Y-0.6)*(Y-0.6))", UNIT, "1e-10",
                checked(mp.fsum(quarter(a, b) for a in (px, 1 - px) for b in (py, 1 - py)),
                        lambda x, y: mp.log((x - px) ** 2 + (y - py) ** 2), [0, px, 1],
                        [0, py, 1]))
    numeric_row("corner inverse distance", "1/SQRT(X*X+Y*Y)", UNIT, "1e-8", 2 * mp.asinh(1))

    def quarter_inverse(a, b):  # the integral of 1/sqrt(x^2 + y^2) over [0, a] x [0, b]
        return a * mp.asinh(b / a) + b * mp.asinh(a / b)

    numeric_row("point inverse distance", "1/SQRT((X-0.3)*(X-0.3)+(Y-0.6)*(Y-0.6))", UNIT,
                "1e-8",
                checked(mp.fsum(quarter_inverse(a, b) for a in (px, 1 - px) for b in (py, 1 - py)),
                        lambda x, y: 1 / sqrt((x - px) ** 2 + (y - py) ** 2), [0, px, 1],
                        [0, py, 1]))
    # Removable: the numerator vanishes where the divisor does.
    numeric_row("sinc line", "SIN(X-0.3)/(X-0.3)", DEFAULT, "1e-8",
                2 * (mp.si(mp.mpf("0.7")) + mp.si(mp.mpf("1.3"))))
    numeric_row("corner dipole", "X/(X*X+Y*Y)", UNIT, "1e-8",
                checked(pi / 4 + mp.log(2) / 2, lambda x, y: x / (x * x + y * y), [0, 1]))
    numeric_row("wedge edge log", "LN(X)", WEDGE, "1e-10", mp.mpf(-1) + mp.mpf("0.95") / 4)
    numeric_row("decimal edge log", "LN(X-0.1)",
                [("0.1", "0"), ("1", "0"), ("1", "1"), ("0.1", "1")], "1e-10",
                mp.mpf("0.9") * mp.log(mp.mpf("0.9")) - mp.mpf("0.9"))
    print()
    print("// Polynomials over corners that are not binary fractions: name, formula, corners,")
    print("// the exact integral, and the exact integral over the corners rounded to 80 bits.")
    exact_row("square over a quadrilateral", "X*X", QUAD, [("1", 2, 0)], fan)
    exact_row("cubic over a quadrilateral", "X*Y*Y+0.3*X-1.7", QUAD,
              [("1", 1, 2), ("3/10", 1, 0), ("-17/10", 0, 0)], fan)
    darty = [("0", "0"), ("2.1", "1"), ("0", "2.2"), ("0.5", "1.1")]
    exact_row("product over a decimal dart", "(X-0.1)*(Y+0.2)*(X+Y)", darty,
              [("1", 2, 1), ("1", 1, 2), ("0.2", 2, 0), ("0.2", 1, 1), ("-0.1", 1, 1),
               ("-0.1", 0, 2), ("-0.02", 1, 0), ("-0.02", 0, 1)], dart_triangles)
    exact_row("degree 6 over a small square", "X*X*X*Y*Y*Y+X*Y",
              [("0.1", "0.1"), ("0.7", "0.1"), ("0.7", "0.7"), ("0.1", "0.7")],
              [("1", 3, 3), ("1", 1, 1)], fan)
    exact_row("triangle, a corner repeated", "X*Y+1",
              [("0", "0"), ("1.3", "0"), ("0", "1.1"), ("0", "1.1")],
              [("1", 1, 1), ("1", 0, 0)], lambda p: [(p[0], p[1], p[2])])


if __name__ == "__main__":
    main()
