#!/usr/bin/env python3
"""Prints the reference values of AdaptiveTest.cpp, computed with mpmath alone (no
quadint): each region cut into triangles, each triangle integrated with mpmath's
tanh-sinh quadrature in 40 digits, the pieces cut where f has a kink or a step so that
each piece's integrand is smooth. Needs python3-mpmath.

    /usr/bin/python3 tests/integration/adaptive/References.py
"""
from mpmath import mp, mpf, exp, cos, sin, pi, sqrt, log, quad

mp.dps = 40


def triangle(f, a, b, c):
    """The integral of f over the triangle abc, as the unit triangle mapped affinely."""
    (ax, ay), (bx, by), (cx, cy) = [(mpf(p[0]), mpf(p[1])) for p in (a, b, c)]
    jac = abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay))

    def g(s, t):
        # s in [0, 1], t in [0, 1 - s]
        return f(ax + s * (bx - ax) + t * (cx - ax), ay + s * (by - ay) + t * (cy - ay))

    return jac * quad(lambda s: quad(lambda t: g(s, t), [0, 1 - s]), [0, 1])


def quadrilateral(f, p1, p2, p3, p4):
    return triangle(f, p1, p2, p3) + triangle(f, p1, p3, p4)


def show(name, value):
    print(f"{name}: {mp.nstr(value, 34)}")


def main():
    # The dart P1 = (0, 0), P2 = (2, 1), P3 = (0, 2), P4 = (0.5, 1): its triangles at the
    # reflex corner P4.
    dart = triangle(lambda x, y: exp(-x * y), (0.5, 1), (0, 0), (2, 1)) + \
        triangle(lambda x, y: exp(-x * y), (0.5, 1), (2, 1), (0, 2))
    show("exp(-x*y) on the dart", dart)
    quad_corners = [(0.1, 0.05), (1.1, 0.2), (0.95, 1.0), (0.0, 0.7)]
    show("gaussian on the quadrilateral",
         quadrilateral(lambda x, y: exp(-(12 * (x - mpf("0.3")) ** 2 + 8 * (y - mpf("0.6")) ** 2)),
                       *quad_corners))
    show("polynomial on the quadrilateral",
         quadrilateral(lambda x, y: x ** 7 * y ** 5 - 3 * x * y + 2, *quad_corners))
    show("product peak on the square [0, 1]^2",
         quad(lambda x: 1 / (mpf("0.0928") + (x - mpf("0.711005345")) ** 2), [0, 1]) *
         quad(lambda y: 1 / (mpf("0.0728") + (y - mpf("0.406719731")) ** 2), [0, 1]))
    show("1 + 100 exp(-20000 r^2) at the centre of [0, 1]^2",
         1 + 100 * quad(lambda x: exp(-20000 * (x - mpf("0.5")) ** 2), [0, mpf("0.5"), 1]) ** 2)
    show("sin(100 x) on [0, 2]^2", 2 * (1 - cos(200)) / 100)
    # |x - y + 0.1| e^x on [-1, 1]^2, cut along y = x + 0.1 into a triangle above it and
    # three triangles below.
    kink = (triangle(lambda x, y: (y - x - mpf("0.1")) * exp(x), (-1, -0.9), (0.9, 1), (-1, 1)) +
            sum(triangle(lambda x, y: (x - y + mpf("0.1")) * exp(x), (-1, -0.9), a, b)
                for a, b in [((-1, -1), (1, -1)), ((1, -1), (1, 1)), ((1, 1), (0.9, 1))]))
    show("|x - y + 0.1| e^x on [-1, 1]^2", kink)
    show("sqrt(x) on [0, 1]^2", mpf(2) / 3)
    show("ln(x) on [0, 1]^2", mpf(-1))
    # The integrable singularities of FormulaGuardTest.cpp, in closed form where there
    # is one, else cut at the singular point.
    c = mpf("0.7071067811865476")
    show("ln(x^2 + y^2) on [0, 1]^2", log(2) - 3 + pi / 2)
    show("ln((x-0.3)^2 + (y-0.6)^2) on [0, 1]^2",
         quad(lambda x: quad(lambda y: log((x - mpf("0.3")) ** 2 + (y - mpf("0.6")) ** 2),
                             [0, mpf("0.6"), 1]), [0, mpf("0.3"), 1]))
    show("ln|x - 0.7071067811865476| on [0, 1]^2", c * log(c) + (1 - c) * log(1 - c) - 1)
    show("1/sqrt(x + y) on [0, 1]^2", mpf(4) / 3 * (2 * sqrt(2) - 2))
    show("1/sqrt(x^2 + y^2) on [0, 1]^2", 2 * log(1 + sqrt(2)))
    show("sin(x)/x on [0, 1]^2", quad(lambda x: sin(x) / x, [0, 1]))
    show("1 / sqrt(x) on [0, 1]^2", mpf(2))
    show("a step at x = 0.5005 on [0, 1]^2", mpf("0.4995"))


if __name__ == "__main__":
    main()
