"""The accuracy test set: six classic families of integrands (oscillatory, product
peak, corner peak, Gaussian, continuous with kinks, discontinuous), several parameter
draws each, on four convex quadrilaterals. Each case carries its formula in quadint's
language and the same integrand for mpmath (references) and for scipy (the
comparison), with the lines where it is not smooth.

The parameters come from a fixed seed and are written with a few decimals, so the
formula and the references integrate exactly the same function.
"""

import math
import os
import random
from fractions import Fraction

REGIONS = {
    "square": [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)],
    "rectangle": [(0.0, 0.0), (2.0, 0.0), (2.0, 0.5), (0.0, 0.5)],
    "trapezoid": [(0.0, 0.0), (1.2, 0.0), (0.9, 0.8), (0.2, 0.8)],
    "quadrilateral": [(0.1, 0.05), (1.1, 0.2), (0.95, 1.0), (0.0, 0.7)],
}

SMOOTH = ("oscillatory", "product_peak", "corner_peak", "gaussian")
NOT_SMOOTH = ("continuous", "discontinuous")
FAMILIES = SMOOTH + NOT_SMOOTH
DRAWS = 5
SEED = 20261215


def _bbox(region):
    xs = [p[0] for p in region]
    ys = [p[1] for p in region]
    return min(xs), max(xs), min(ys), max(ys)


def _num(v, digits):
    return f"{v:.{digits}f}"


class Case:
    """One integrand on one region; parameters as decimal strings."""

    def __init__(self, family, region_name, draw, a1, a2, u1, u2):
        self.family = family
        self.region_name = region_name
        self.region = REGIONS[region_name]
        self.draw = draw
        self.a1, self.a2, self.u1, self.u2 = a1, a2, u1, u2
        self.name = f"{family}/{region_name}/{draw}"
        self.smooth = family in SMOOTH

    @property
    def formula(self):
        a1, a2, u1, u2 = self.a1, self.a2, self.u1, self.u2
        f = self.family
        if f == "oscillatory":
            return f"COS(2*PI*{u1}+{a1}*X+{a2}*Y)"
        if f == "product_peak":
            return f"1/(({a1}+(X-{u1})*(X-{u1}))*({a2}+(Y-{u2})*(Y-{u2})))"
        if f == "corner_peak":
            t = f"(1+{a1}*X+{a2}*Y)"
            return f"1/({t}*{t}*{t})"
        if f == "gaussian":
            return f"EXP(-({a1}*(X-{u1})*(X-{u1})+{a2}*(Y-{u2})*(Y-{u2})))"
        if f == "continuous":
            return f"EXP(-({a1}*ABS(X-{u1})+{a2}*ABS(Y-{u2})))"
        if f == "discontinuous":
            sx = f"(1+({u1}-X)/ABS({u1}-X))/2"
            sy = f"(1+({u2}-Y)/ABS({u2}-Y))/2"
            return f"{sx}*{sy}*EXP({a1}*X+{a2}*Y)"
        raise ValueError(f)

    def integrand(self, m):
        """f(x, y) with the functions of module m (math or mpmath) and numbers made by
        m's own conversion of the decimal strings; the discontinuous family's step is
        left to the caller's clipping (it gives the exponential on x < u1, y < u2)."""
        num = (lambda s: m.mpf(s)) if hasattr(m, "mpf") else float
        a1, a2, u1, u2 = (num(v) for v in (self.a1, self.a2, self.u1, self.u2))
        pi = m.pi
        f = self.family
        if f == "oscillatory":
            return lambda x, y: m.cos(2 * pi * u1 + a1 * x + a2 * y)
        if f == "product_peak":
            return lambda x, y: 1 / ((a1 + (x - u1) ** 2) * (a2 + (y - u2) ** 2))
        if f == "corner_peak":
            return lambda x, y: 1 / (1 + a1 * x + a2 * y) ** 3
        if f == "gaussian":
            return lambda x, y: m.exp(-(a1 * (x - u1) ** 2 + a2 * (y - u2) ** 2))
        if f == "continuous":
            return lambda x, y: m.exp(-(a1 * abs(x - u1) + a2 * abs(y - u2)))
        if f == "discontinuous":
            return lambda x, y: m.exp(a1 * x + a2 * y)
        raise ValueError(f)

    def python_integrand(self):
        """f(x, y) in doubles, the step included, for scipy."""
        g = self.integrand(math)
        if self.family != "discontinuous":
            return g
        u1, u2 = float(self.u1), float(self.u2)
        return lambda x, y: g(x, y) if (x < u1 and y < u2) else 0.0

    def cuts(self):
        """Half-planes that split B where f is not smooth: (a, b, c) meaning
        a x + b y <= c, and whether only that side is kept (the step)."""
        u1, u2 = self.u1, self.u2
        if self.family == "continuous":
            return [((1, 0, u1), False), ((0, 1, u2), False)]
        if self.family == "discontinuous":
            return [((1, 0, u1), True), ((0, 1, u2), True)]
        return []


def _draw(rng, family, region_name):
    x0, x1, y0, y1 = _bbox(REGIONS[region_name])
    # A centre inside the box, away from its edges, with 9 decimals: never a dyadic
    # number, so no grid node lands on a kink or a step exactly.
    u1 = _num(x0 + (x1 - x0) * rng.uniform(0.2, 0.8), 9)
    u2 = _num(y0 + (y1 - y0) * rng.uniform(0.2, 0.8), 9)
    if family == "oscillatory":
        a1, a2 = rng.uniform(1.5, 5), rng.uniform(1.5, 5)
    elif family == "product_peak":
        # f's half-widths sqrt(a): 0.2 to 0.5
        a1, a2 = rng.uniform(0.04, 0.25), rng.uniform(0.04, 0.25)
    elif family == "corner_peak":
        a1, a2 = rng.uniform(0.5, 2.5), rng.uniform(0.5, 2.5)
    elif family == "gaussian":
        a1, a2 = rng.uniform(2, 12), rng.uniform(2, 12)
    elif family == "continuous":
        a1, a2 = rng.uniform(1, 5), rng.uniform(1, 5)
    else:
        a1, a2 = rng.uniform(0.5, 2), rng.uniform(0.5, 2)
    return _num(a1, 4), _num(a2, 4), u1, u2


def all_cases():
    rng = random.Random(SEED)
    cases = []
    for family in FAMILIES:
        for region_name in REGIONS:
            for draw in range(DRAWS):
                cases.append(Case(family, region_name, draw, *_draw(rng, family, region_name)))
    return cases


def corner_args(case):
    """quadint-cli's --points arguments."""
    return [f"{c!r}" for p in case.region for c in p]


def mapped_integrand(f, region, calls=None):
    """f(x, y) on the square [-1, 1]^2 carried onto the quadrilateral by the four-corner
    (bilinear) map, times the map's area factor |J|, as quadint integrates it; called as
    g(eta, xi), the order scipy's dblquad uses. Floats only. With `calls`, a list of one
    number, each evaluation adds 1 to calls[0]."""
    (x1, y1), (x2, y2), (x3, y3), (x4, y4) = [(float(x), float(y)) for x, y in region]

    def g(eta, xi):
        if calls is not None:
            calls[0] += 1
        n1, n2 = (1 - xi) * (1 - eta), (1 + xi) * (1 - eta)
        n3, n4 = (1 + xi) * (1 + eta), (1 - xi) * (1 + eta)
        x = (x1 * n1 + x2 * n2 + x3 * n3 + x4 * n4) / 4
        y = (y1 * n1 + y2 * n2 + y3 * n3 + y4 * n4) / 4
        a = (1 - eta) * (x2 - x1) + (1 + eta) * (x3 - x4)
        b = (1 - xi) * (y4 - y1) + (1 + xi) * (y3 - y2)
        c = (1 - eta) * (y2 - y1) + (1 + eta) * (y3 - y4)
        d = (1 - xi) * (x4 - x1) + (1 + xi) * (x3 - x2)
        return f(x, y) * abs(a * b - c * d) / 16

    return g


def load_references(path=None):
    """The references of a TSV file (name, exact decimal; # comments), as Fractions:
    by default this folder's references.tsv."""
    path = path or os.path.join(os.path.dirname(os.path.abspath(__file__)), "references.tsv")
    refs = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, value = line.rstrip("\n").split("\t")
            refs[name] = Fraction(value)
    return refs
