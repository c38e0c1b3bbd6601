"""The hostile set: integrals chosen to fool a quadrature rule and its error estimate,
beside the accuracy set (cases.py). Families:

- alias: oscillations whose period divides the grid's spacing, so every level of a
  power-of-two grid sees the same wrong smooth function (1 + cos(32 pi x) is 2 on every
  node of a 16 x 16 grid), and plain high frequencies;
- peak: narrow Gaussian and product peaks on a node and between nodes, a ring, a
  corner peak;
- kink: |linear| along and across the grid lines, circles, a hyperbola, cusps;
- jump: steps written as (1 + t/|t|)/2, along lines and a circle, boxes narrower than
  the grid's spacing;
- singular: integrable singularities on an edge, at a corner, on an interior line, at
  an interior point, and sin(1/(x - c));
- thin: regions of aspect 1e-4 (the slanted one 1.2e-4, a binary fraction);
- shape: strongly distorted convex quadrilaterals, a triangle given with a repeated
  corner, and non-convex darts;
- magnitude: results of 1e-21 to 1e41, regions of side 1e-6 and 1e6 and far from the
  origin, large terms that cancel;
- none: integrals that do not exist (non-integrable poles, logarithms and roots of
  negative numbers), with no reference: a rule may only refuse them or say it missed.

Where t/|t| steps appear, t is never 0 on a node of quadint's grids: the offsets have
seven or more decimals, not dyadic, so no node k/n of a power-of-two or small count,
nor a Clenshaw-Curtis point, lands on them; at t = 0 quadint reports the division by
zero instead of a value. Kinks |t| need no such care.

Each case carries its formula in quadint's language, the corners (decimal texts), and
two independent ways to its reference (refmethods.py): method A integrates the formula
text (formula_eval.py) by a 2D rule; method B is a closed form, an exact rational or a
1D integral of a hand-written function. hostile_refs.py computes both, keeps the value
when they agree to 28 digits and caches it in hostile_references.tsv.
"""

from fractions import Fraction as Q

import mpmath as mp

import refmethods as rm

REGIONS = {
    "square": [("0", "0"), ("1", "0"), ("1", "1"), ("0", "1")],
    "square2": [("0", "0"), ("2", "0"), ("2", "2"), ("0", "2")],
    # nearly a triangle: the top corner's side is 0.05 long
    "wedge": [("0", "0"), ("1", "0"), ("1", "0.05"), ("0", "1")],
    # a parallelogram sheared by 10
    "sheared": [("0", "0"), ("1", "0"), ("11", "1"), ("10", "1")],
    # a kite whose corner at (1, -0.001) turns by 0.11 degrees
    "flat_kite": [("0", "0"), ("1", "-0.001"), ("2", "0"), ("1", "1")],
    "triangle": [("0", "0"), ("1", "0"), ("0", "1"), ("0", "1")],
    # non-convex: one reflex corner each
    "dart": [("0", "0"), ("2", "1"), ("0", "2"), ("0.5", "1")],
    "arrow": [("0", "0"), ("4", "0"), ("0.3", "0.3"), ("0", "3")],
    "chevron": [("0", "0"), ("1", "0.5"), ("0", "1"), ("0.9", "0.5")],
    # aspect 1e-4
    "thin": [("0", "0"), ("1", "0"), ("1", "0.0001"), ("0", "0.0001")],
    # thickness 2^-13: with 1.0001 the 80-bit rounding of the corner alone would change
    # the thickness, hence the integral, by 5e-16 relative
    "thin_slant": [("0", "0"), ("1", "1"), ("1", "1.0001220703125"), ("0", "0.0001220703125")],
    "thin_tall": [("0", "0"), ("0.0001", "0"), ("0.0001", "1"), ("0", "1")],
    "thin_triangle": [("0", "0"), ("1", "0"), ("1", "0.0001"), ("1", "0.0001")],
    "huge": [("0", "0"), ("1000000", "0"), ("1000000", "1000000"), ("0", "1000000")],
    "tiny": [("0", "0"), ("0.000001", "0"), ("0.000001", "0.000001"), ("0", "0.000001")],
    "far": [("1000000", "0"), ("1000001", "0"), ("1000001", "1"), ("1000000", "1")],
}

C1, C2 = "0.3141592", "0.2718281"  # off-grid offsets (see above)
S = "0.41421356"


def m(v):
    return rm.mpf(v)


class Case:
    def __init__(self, family, tag, region, formula, a=None, b=None, a_name="", b_name="",
                 exists=True, note="", dps=None):
        self.family = family
        self.region_name = region
        self.region = REGIONS[region]
        self.name = f"{family}/{tag}/{region}"
        self.formula = formula
        self.method_a, self.method_b = a, b
        self.a_name, self.b_name = a_name, b_name
        self.exists = exists
        self.note = note
        # working digits for both methods: more where the formula's own singular point,
        # rounded at the working precision, must sit on the quadrature's breakpoint
        self.dps = dps or rm.DPS

    def points(self):
        """quadint-cli's --points arguments."""
        return [c for p in self.region for c in p]

    def __repr__(self):
        return f"Case({self.name})"


def _x_lines(values):
    return [(1, 0, v) for v in values]


def _y_lines(values):
    return [(0, 1, v) for v in values]


def _around(c, widths, lo=0, hi=1):
    """Breakpoints lo, c -+ widths, hi, inside [lo, hi]."""
    c, lo, hi = m(c), m(lo), m(hi)
    pts = {lo, hi, c} | {c + s * m(w) for w in widths for s in (-1, 1)}
    return sorted(p for p in pts if lo <= p <= hi)


def _geometric(c, first, lo=0, hi=1, ratio=2):
    """Breakpoints around c from first outwards, growing by ratio, inside [lo, hi]."""
    ws, w = [], m(first)
    while w < max(m(hi) - m(lo), 1):
        ws.append(w)
        w *= ratio
    return _around(c, ws, lo, hi)


def _strips(k):
    """Lines x + y = 4j/k: strips over which cos(k pi (x + y)) turns by 4 pi."""
    return [(1, 1, Q(4 * j, k)) for j in range(1, (2 * k + 3) // 4) if Q(4 * j, k) < 2]


def _sigmas(scale):
    """Breakpoint distances in widths 1/scale of a Gaussian peak."""
    return [mp.mpf(w) / scale for w in (0.5, 1, 2, 3, 4, 6, 8, 11, 15)]


def _grid(lo, hi, n):
    lo, hi = m(lo), m(hi)
    return [lo + (hi - lo) * k / n for k in range(n + 1)]


# ---------------------------------------------------------------- the families


def alias_cases():
    out = []
    pi = lambda: mp.pi  # noqa: E731  evaluated at the working precision

    out.append(Case(
        "alias", "cos32x", "square", "1+COS(32*PI*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 4), [0, 1], order=48, order_y=2),
        b=lambda: 1 + mp.sin(32 * pi()) / (32 * pi()),
        a_name="cells 4x1", b_name="closed form"))
    out.append(Case(
        "alias", "cos64x.cos64y", "square", "1+COS(64*PI*X)*COS(64*PI*Y)",
        a=lambda f: rm.cells(f, _grid(0, 1, 4), _grid(0, 1, 4), order=70),
        b=lambda: 1 + (mp.sin(64 * pi()) / (64 * pi())) ** 2,
        a_name="cells 4x4", b_name="closed form"))
    for k in (16, 32, 64, 128):
        out.append(Case(
            "alias", f"cos{k}(x+y)", "square", f"1+COS({k}*PI*(X+Y))",
            a=lambda f, k=k: rm.triangles(f, REGIONS["square"], _strips(k), order=36),
            b=lambda k=k: 1 + mp.re(((mp.expj(k * pi()) - 1) / (1j * k * pi())) ** 2),
            a_name="triangles, strips", b_name="closed form"))
    # odd multiples: on a power-of-two grid cos(33 pi (x + y)) is cos(pi (x + y))
    for k in (31, 33, 63, 65):
        out.append(Case(
            "alias", f"cos{k}(x+y)", "square", f"COS({k}*PI*(X+Y))",
            a=lambda f, k=k: rm.triangles(f, REGIONS["square"], _strips(k), order=36),
            b=lambda k=k: mp.re(((mp.expj(k * pi()) - 1) / (1j * k * pi())) ** 2),
            a_name="triangles, strips", b_name="closed form"))
    out.append(Case(
        "alias", "sin100x", "square2", "SIN(100*X)",
        a=lambda f: rm.cells(f, _grid(0, 2, 8), [0, 2], order=48, order_y=2),
        b=lambda: 2 * (1 - mp.cos(200)) / 100,
        a_name="cells 8x1", b_name="closed form"))
    out.append(Case(
        "alias", "sin100x.sin100y", "square2", "SIN(100*X)*SIN(100*Y)",
        a=lambda f: rm.cells(f, _grid(0, 2, 8), _grid(0, 2, 8), order=48),
        b=lambda: ((1 - mp.cos(200)) / 100) ** 2,
        a_name="cells 8x8", b_name="closed form"))
    out.append(Case(
        "alias", "cos(200x+150y)", "square", "COS(200*X+150*Y)",
        a=lambda f: rm.triangles(f, REGIONS["square"],
                                 [(200, 150, 8 * j * mp.pi) for j in range(1, 14)], order=48),
        b=lambda: mp.re((mp.expj(200) - 1) / 200j * (mp.expj(150) - 1) / 150j),
        a_name="triangles, strips", b_name="closed form"))
    out.append(Case(
        "alias", "cos2048x", "square", "1+COS(2048*PI*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 64), [0, 1], order=120, order_y=2),
        b=lambda: 1 + mp.sin(2048 * pi()) / (2048 * pi()),
        a_name="cells 64x1", b_name="closed form"))
    out.append(Case(
        "alias", "sin31x", "square", "2+SIN(31*PI*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 31), [0, 1], order=20, order_y=2),
        b=lambda: 2 + (1 - mp.cos(31 * pi())) / (31 * pi()),
        a_name="cells 31x1", b_name="closed form"))
    for region, width in (("wedge", 1), ("dart", 2)):
        out.append(Case(
            "alias", "cos32x", region, "1+COS(32*PI*X)",
            a=lambda f, region=region, width=width: rm.triangles(
                f, REGIONS[region], _x_lines([Q(j, 8) for j in range(1, 8 * width)]), order=36),
            b=lambda region=region: rm.chord(lambda x: 1 + mp.cos(32 * mp.pi * x),
                                             REGIONS[region]),
            a_name="triangles, strips", b_name="1D: f times the chord"))
    return out


def peak_cases():
    out = []
    for tag, a, h, (u, v) in (("gauss", "20000", "100", ("0.5", "0.5")),
                              ("gauss", "20000", "100", ("0.3141", "0.2718")),
                              ("gauss", "200000", "1000", ("0.5", "0.5")),
                              ("gauss", "200000", "1000", ("0.3141", "0.2718"))):
        formula = f"1+{h}*EXP(-{a}*((X-{u})*(X-{u})+(Y-{v})*(Y-{v})))"
        sigma = 1 / mp.sqrt(2 * m(a))
        widths = [sigma * w for w in (0.5, 1, 2, 3, 4, 6, 8, 11, 15)]
        out.append(Case(
            "peak", f"{tag}{a}@{u},{v}", "square", formula,
            a=lambda f, u=u, v=v, widths=widths: rm.cells(f, _around(u, widths),
                                                          _around(v, widths), order=20),
            b=lambda a=a, h=h, u=u, v=v: 1 + m(h) * rm.gauss(a, u, 0, 1) * rm.gauss(a, v, 0, 1),
            a_name="cells about the peak", b_name="closed form (erf)"))
    u, v = "1.1234", "0.7071"
    sigma = 1 / mp.sqrt(40000)
    widths = [sigma * w for w in (0.5, 1, 2, 3, 4, 6, 8, 11, 15)]
    out.append(Case(
        "peak", f"gauss20000@{u},{v}", "square2",
        f"1+100*EXP(-20000*((X-{u})*(X-{u})+(Y-{v})*(Y-{v})))",
        a=lambda f, u=u, v=v, widths=widths: rm.cells(f, _around(u, widths, 0, 2),
                                                      _around(v, widths, 0, 2)),
        b=lambda u=u, v=v: 4 + 100 * rm.gauss(20000, u, 0, 2) * rm.gauss(20000, v, 0, 2),
        a_name="cells about the peak", b_name="closed form (erf)"))
    # product peaks 1/((w + (x-u)^2)(w + (y-v)^2)): half-width sqrt(w)
    for w, (u, v) in (("0.01", ("0.3141", "0.2718")), ("0.0001", ("0.3141", "0.2718")),
                      ("0.000001", ("0.3141", "0.2718")), ("0.0001", ("0.5", "0.5")),
                      ("0.000001", ("0.5", "0.5"))):
        formula = f"1/(({w}+(X-{u})*(X-{u}))*({w}+(Y-{v})*(Y-{v})))"
        first = mp.sqrt(m(w)) / 4
        out.append(Case(
            "peak", f"product{w}@{u},{v}", "square", formula,
            a=lambda f, u=u, v=v, first=first: rm.cells(f, _geometric(u, first),
                                                        _geometric(v, first), order=24),
            b=lambda w=w, u=u, v=v: rm.lorentz(w, u, 0, 1) * rm.lorentz(w, v, 0, 1),
            a_name="cells, geometric about the peak", b_name="closed form (atan)"))
    # a Gaussian peak well inside a distorted region and a dart: the plane's integral
    # (its tail beyond the region is below exp(-1400)) plus the area
    for region, (u, v), area in (("wedge", ("0.3141", "0.2718"), Q(21, 40)),
                                 ("dart", ("1.2345", "0.9876"), Q(3, 2))):
        sigma = 1 / mp.sqrt(40000)
        ws = [sigma * w for w in (0.5, 1, 2, 3, 4, 6, 8, 11, 15)]
        lines = ([(1, 0, m(u) + s * w) for w in ws for s in (-1, 1)] + [(1, 0, u)]
                 + [(0, 1, m(v) + s * w) for w in ws for s in (-1, 1)] + [(0, 1, v)])
        out.append(Case(
            "peak", f"gauss20000@{u},{v}", region,
            f"1+100*EXP(-20000*((X-{u})*(X-{u})+(Y-{v})*(Y-{v})))",
            a=lambda f, region=region, lines=lines: rm.triangles(f, REGIONS[region], lines),
            b=lambda area=area: rm.to_mp(area) + 100 * mp.pi / 20000,
            a_name="triangles about the peak", b_name="area + the plane's Gaussian"))
    out.append(Case(
        "peak", "half-gauss@edge", "square",
        "EXP(-20000*((X-0.001)*(X-0.001)+(Y-0.5)*(Y-0.5)))",
        a=lambda f: rm.cells(f, _around("0.001", _sigmas(200)), _around("0.5", _sigmas(200))),
        b=lambda: rm.gauss(20000, "0.001", 0, 1) * rm.gauss(20000, "0.5", 0, 1),
        a_name="cells about the peak", b_name="closed form (erf)"))
    # a ring of radius 0.5 about the corner (0, 0); beyond radius 1 it is below e^-5000
    out.append(Case(
        "peak", "ring", "square",
        "1+EXP(-20000*(SQRT(X*X+Y*Y)-0.5)*(SQRT(X*X+Y*Y)-0.5))",
        a=lambda f: rm.polar(f, REGIONS["square"], ("0", "0"),
                             [m("0.5") + s * mp.mpf(w) / 200 for w in (0.5, 1, 2, 4, 8, 16)
                              for s in (-1, 1)] + [m("0.5")]),
        b=lambda: 1 + mp.pi / 2 * (m("0.5") * mp.sqrt(mp.pi / 20000) / 2
                                   * (1 + mp.erf(m("0.5") * mp.sqrt(20000)))
                                   + mp.exp(-20000 * m("0.25")) / 40000),
        a_name="polar about the corner", b_name="closed form (erf)"))
    # a corner peak (0.01 + x + y)^-3: 10^6 at the corner node
    eps = m("0.01")

    def corner_peak():
        def piece(lo, hi, single):
            if single:  # integral of (t - eps) t^-3 with t = eps + s
                F = lambda t: -1 / t + eps / (2 * t * t)  # noqa: E731
            else:  # integral of (2 + eps - t) t^-3
                F = lambda t: -(2 + eps) / (2 * t * t) + 1 / t  # noqa: E731
            return F(eps + hi) - F(eps + lo)

        return piece(0, 1, True) + piece(1, 2, False)

    out.append(Case(
        "peak", "corner(0.01+x+y)^-3", "square",
        "1/((0.01+X+Y)*(0.01+X+Y)*(0.01+X+Y))",
        a=lambda f: rm.cells(f, _geometric(0, m("0.0025")), _geometric(0, m("0.0025")),
                             order=28),
        b=corner_peak,
        a_name="cells, geometric from the corner", b_name="closed form"))
    return out


def _abs_linear(a, b, c, factor=None):
    """piece_polynomial for |a x + b y - c| (times factor) on a piece."""
    a, b, c = Q(a), Q(b), Q(c)

    def poly(cx, cy):
        s = 1 if a * cx + b * cy - c > 0 else -1
        p = {(1, 0): s * a, (0, 1): s * b, (0, 0): -s * c}
        return rm.poly_mul(p, factor) if factor else p

    return poly


def kink_cases():
    out = []
    sq = REGIONS["square"]

    def exact_abs(region, a, b, c):
        return lambda: rm.to_mp(rm.exact_polynomial(REGIONS[region], [(a, b, c)],
                                                    _abs_linear(a, b, c)))

    for tag, region, formula, line in (
            ("|x-0.3|", "square", "ABS(X-0.3)", (1, 0, "0.3")),
            ("|x-0.5|", "square", "ABS(X-0.5)", (1, 0, "0.5")),
            ("|x+y-0.7|", "square", "ABS(X+Y-0.7)", (1, 1, "0.7")),
            ("|x-y|", "square", "ABS(X-Y)", (1, -1, "0")),
            ("|x-0.3|", "wedge", "ABS(X-0.3)", (1, 0, "0.3")),
            ("|x+y-1|", "dart", "ABS(X+Y-1)", (1, 1, "1")),
            ("|x+y-0.7|", "flat_kite", "ABS(X+Y-0.7)", (1, 1, "0.7")),
            ("|x-0.5|", "chevron", "ABS(X-0.5)", (1, 0, "0.5"))):
        out.append(Case(
            "kink", tag, region, formula,
            a=lambda f, region=region, line=line: rm.triangles(f, REGIONS[region], [line]),
            b=exact_abs(region, *line),
            a_name="triangles cut at the kink", b_name="exact rational"))
    out.append(Case(
        "kink", "|x-c|e^y", "square", f"ABS(X-{C1})*EXP(Y)",
        a=lambda f: rm.triangles(f, sq, [(1, 0, C1)]),
        b=lambda: rm.abs_int(C1, 0, 1) * (mp.e - 1),
        a_name="triangles cut at the kink", b_name="closed form"))
    out.append(Case(
        "kink", "|x*x+y*y-0.25|", "square", "ABS(X*X+Y*Y-0.25)",
        a=lambda f: rm.nested(f, ["0", "0.5", "1"],
                              lambda x: [mp.sqrt(m("0.25") - x * x)] if x < m("0.5") else [],
                              0, 1),
        b=lambda: m(5) / 12 + mp.pi / 64,
        a_name="nested, breakpoint on the circle", b_name="closed form"))
    out.append(Case(
        "kink", "|x*x+y*y-0.5|", "square", "ABS(X*X+Y*Y-0.5)",
        a=lambda f: rm.nested(f, [0, mp.sqrt(m("0.5")), 1],
                              lambda x: ([mp.sqrt(m("0.5") - x * x)]
                                         if x * x < m("0.5") else []), 0, 1),
        b=lambda: m(1) / 6 + mp.pi / 16,
        a_name="nested, breakpoint on the circle", b_name="closed form"))
    out.append(Case(
        "kink", "|circle 0.1|", "square", "ABS((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)-0.1)",
        a=lambda f: rm.polar(f, sq, ("0.5", "0.5"), [mp.sqrt(m("0.1"))]),
        b=lambda: m(1) / 15 + mp.pi / 100,
        a_name="polar, breakpoint on the circle", b_name="closed form"))
    out.append(Case(
        "kink", "sqrt|x-c|", "square", f"SQRT(ABS(X-{C1}))",
        a=lambda f: rm.tanh_sinh(f, [0, C1, 1], [0, 1]),
        b=lambda: 2 * (m(C1) ** 1.5 + (1 - m(C1)) ** 1.5) / 3,
        a_name="tanh-sinh 2D", b_name="closed form"))
    out.append(Case(
        "kink", "|sin(10x)|", "square", "ABS(SIN(10*X))",
        a=lambda f: rm.triangles(f, sq, [(1, 0, mp.pi * j / 10) for j in (1, 2, 3)]),
        b=lambda: (7 + mp.cos(10)) / 10,
        a_name="triangles cut at the kinks", b_name="closed form"))
    out.append(Case(
        "kink", "e^-|x-0.3|-|y-0.6|", "square", "EXP(-ABS(X-0.3)-ABS(Y-0.6))",
        a=lambda f: rm.triangles(f, sq, [(1, 0, "0.3"), (0, 1, "0.6")]),
        b=lambda: ((2 - mp.exp(-m("0.3")) - mp.exp(-m("0.7")))
                   * (2 - mp.exp(-m("0.6")) - mp.exp(-m("0.4")))),
        a_name="triangles cut at the kinks", b_name="closed form"))
    out.append(Case(
        "kink", "|x-0.3||y-0.7|", "square", "ABS(X-0.3)*ABS(Y-0.7)",
        a=lambda f: rm.triangles(f, sq, [(1, 0, "0.3"), (0, 1, "0.7")]),
        b=lambda: rm.abs_int("0.3", 0, 1) * rm.abs_int("0.7", 0, 1),
        a_name="triangles cut at the kinks", b_name="closed form"))
    out.append(Case(
        "kink", "max(x,y)", "square", "(X+Y+ABS(X-Y))/2",
        a=lambda f: rm.triangles(f, sq, [(1, -1, 0)]),
        b=lambda: m(2) / 3,
        a_name="triangles cut at the kink", b_name="closed form"))
    c = m("0.1")
    out.append(Case(
        "kink", "|xy-0.1|", "square", "ABS(X*Y-0.1)",
        a=lambda f: rm.nested(f, ["0", "0.1", "1"],
                              lambda x: [m("0.1") / x] if x > m("0.1") else [], 0, 1),
        b=lambda: m(1) / 4 - c + 3 * c * c / 2 - c * c * mp.log(c),
        a_name="nested, breakpoint on the hyperbola", b_name="closed form"))
    return out


def _step(t):
    return f"(1+({t})/ABS({t}))/2"


def jump_cases():
    out = []
    sq = REGIONS["square"]

    def area_beyond(region, a, b, c):
        """The exact area of the region where a x + b y > c."""
        return lambda: rm.to_mp(rm.exact_polynomial(
            REGIONS[region], [(a, b, c)],
            lambda cx, cy: {(0, 0): Q(1)} if Q(a) * cx + Q(b) * cy > Q(c) else {}))

    for tag, region, t, line in (("x>s", "square", f"X-{S}", (1, 0, S)),
                                 ("x>s", "wedge", f"X-{S}", (1, 0, S)),
                                 ("x+y>1.414", "dart", "X+Y-1.41421356", (1, 1, "1.41421356")),
                                 ("x>s", "arrow", f"X-{S}", (1, 0, S))):
        out.append(Case(
            "jump", tag, region, _step(t),
            a=lambda f, region=region, line=line: rm.triangles(f, REGIONS[region], [line]),
            b=area_beyond(region, *line),
            a_name="triangles cut at the step", b_name="exact rational area"))
    out.append(Case(
        "jump", "sign(x-c)", "square", f"(X-{C1})/ABS(X-{C1})",
        a=lambda f: rm.triangles(f, sq, [(1, 0, C1)]),
        b=lambda: 1 - 2 * m(C1),
        a_name="triangles cut at the step", b_name="exact"))
    out.append(Case(
        "jump", "step(x+y-0.7071)e^x", "square", _step("X+Y-0.7071") + "*EXP(X)",
        a=lambda f: rm.triangles(f, sq, [(1, 1, "0.7071")]),
        b=lambda: m("0.7071") + mp.e - mp.exp(m("0.7071")),
        a_name="triangles cut at the step", b_name="closed form"))
    r2 = "0.1234567"
    disk = f"{r2}-(X-0.5)*(X-0.5)-(Y-0.5)*(Y-0.5)"
    out.append(Case(
        "jump", "disk", "square", f"(1+({disk})/ABS({disk}))/2",
        a=lambda f: rm.polar(f, sq, ("0.5", "0.5"), [mp.sqrt(m(r2))]),
        b=lambda: mp.pi * m(r2),
        a_name="polar, breakpoint on the circle", b_name="closed form"))
    q = "0.4999999-X*X-Y*Y"
    out.append(Case(
        "jump", "quarter-disk", "square", f"(1+({q})/ABS({q}))/2",
        a=lambda f: rm.polar(f, sq, ("0", "0"), [mp.sqrt(m("0.4999999"))]),
        b=lambda: mp.pi * m("0.4999999") / 4,
        a_name="polar, breakpoint on the circle", b_name="closed form"))
    c3 = "0.5772156"
    out.append(Case(
        "jump", "1+sign(y-c)x^2", "square", f"1+(Y-{c3})/ABS(Y-{c3})*X*X",
        a=lambda f: rm.triangles(f, sq, [(0, 1, c3)]),
        b=lambda: 1 + (1 - 2 * m(c3)) / 3,
        a_name="triangles cut at the step", b_name="exact"))
    out.append(Case(
        "jump", "step(x-s)cos(20y)", "square", f"(1+(X-{S})/ABS(X-{S}))*COS(20*Y)",
        a=lambda f: rm.triangles(f, sq, [(1, 0, S)]
                                 + _y_lines([mp.pi * j / 20 for j in range(1, 7)])),
        b=lambda: 2 * (1 - m(S)) * mp.sin(20) / 20,
        a_name="triangles cut at the step", b_name="closed form"))
    # boxes: (sign(x-a) - sign(x-b)) is 2 on (a, b)
    for tag, (xa, xb, ya, yb), plus in (
            ("box0.1", ("0.3141592", "0.4141592", "0.2718281", "0.3718281"), ""),
            ("box0.001", ("0.3141592", "0.3151592", "0.2718281", "0.2728281"), "1+")):
        formula = (f"{plus}((X-{xa})/ABS(X-{xa})-(X-{xb})/ABS(X-{xb}))"
                   f"*((Y-{ya})/ABS(Y-{ya})-(Y-{yb})/ABS(Y-{yb}))")
        out.append(Case(
            "jump", tag, "square", formula,
            a=lambda f, xa=xa, xb=xb, ya=ya, yb=yb: rm.triangles(
                f, sq, [(1, 0, xa), (1, 0, xb), (0, 1, ya), (0, 1, yb)]),
            b=lambda xa=xa, xb=xb, ya=ya, yb=yb, plus=plus: rm.to_mp(
                (1 if plus else 0) + 4 * (Q(xb) - Q(xa)) * (Q(yb) - Q(ya))),
            a_name="triangles cut at the steps", b_name="exact"))
    return out


def singular_cases():
    out = []
    sq = REGIONS["square"]
    c1, c2 = m(C1), m(C2)
    for tag, formula, xb, b, b_name, dps in (
            ("sqrt(x)", "SQRT(X)", [0, 1], lambda: m(2) / 3, "exact", None),
            ("ln(x)", "LN(X)", [0, 1], lambda: m(-1), "exact", None),
            ("1/sqrt(x+y)", "1/SQRT(X+Y)", [0, 1],
             lambda: m(8) / 3 * (mp.sqrt(2) - 1), "closed form", None),
            ("sqrt(x+y)", "SQRT(X+Y)", [0, 1],
             lambda: (16 * mp.sqrt(2) - 8) / 15, "closed form", None),
            ("sqrt(x*x+y*y)", "SQRT(X*X+Y*Y)", [0, 1],
             lambda: (mp.sqrt(2) + mp.asinh(1)) / 3, "closed form", None),
            ("1/sqrt|x-c|", f"1/SQRT(ABS(X-{C1}))", [0, C1, 1],
             lambda: 2 * mp.sqrt(m(C1)) + 2 * mp.sqrt(1 - m(C1)), "closed form", 80),
            ("ln|x-c|", f"LN(ABS(X-{C1}))", [0, C1, 1],
             lambda: c1 * mp.log(c1) + (1 - c1) * mp.log(1 - c1) - 1, "closed form", None),
            ("1/sqrt(x+1e-6)", "1/SQRT(X+0.000001)",
             [0] + [m(10) ** -k for k in range(6, 0, -1)] + [1],
             lambda: 2 * (mp.sqrt(1 + m("0.000001")) - mp.sqrt(m("0.000001"))), "closed form",
             None)):
        out.append(Case(
            "singular", tag, "square", formula,
            a=lambda f, xb=xb: rm.tanh_sinh(f, xb, [0, 1]), b=b,
            a_name="tanh-sinh 2D", b_name=b_name, dps=dps))

    def rect_sum(F):
        """The integral over the unit square of a function of the offset from (c1, c2),
        from the antiderivative F(a, b) of the quarter [0, a] x [0, b]."""
        return mp.fsum(F(a, b) for a in (c1, 1 - c1) for b in (c2, 1 - c2))

    point = f"(X-{C1})*(X-{C1})+(Y-{C2})*(Y-{C2})"
    out.append(Case(
        "singular", "ln r^2", "square", f"LN({point})",
        a=lambda f: rm.polar(f, sq, (C1, C2)),
        b=lambda: rect_sum(lambda x, y: x * y * (mp.log(x * x + y * y) - 3)
                           + x * x * mp.atan(y / x) + y * y * mp.atan(x / y)),
        a_name="polar about the point", b_name="closed form"))
    out.append(Case(
        "singular", "1/r", "square", f"1/SQRT({point})",
        a=lambda f: rm.polar(f, sq, (C1, C2)),
        b=lambda: rect_sum(lambda x, y: x * mp.asinh(y / x) + y * mp.asinh(x / y)),
        a_name="polar about the point", b_name="closed form"))

    def sin_inverse():
        # the integral of sin(1/u) over [0, a] is the integral of sin(t)/t^2 over
        # [1/a, inf): a hand-written oscillatory 1D integral
        def F(a):
            return mp.quadosc(lambda t: mp.sin(t) / (t * t), [1 / a, mp.inf], omega=1)

        return F(1 - c1) - F(c1)

    out.append(Case(
        "singular", "sin(1/(x-c))", "square", f"SIN(1/(X-{C1}))",
        a=lambda f: (1 - c1) * mp.sin(1 / (1 - c1)) - mp.ci(1 / (1 - c1))
        - c1 * mp.sin(1 / c1) + mp.ci(1 / c1),
        b=sin_inverse,
        a_name="closed form (Ci)", b_name="1D oscillatory (quadosc)"))
    for tag, formula, b, b_name in (
            ("sqrt(x)", "SQRT(X)", lambda: m(2) / 3 - m("0.95") * 2 / 5, "closed form"),
            ("ln(x)", "LN(X)", lambda: -1 + m("0.95") / 4, "closed form")):
        out.append(Case(
            "singular", tag, "wedge", formula,
            a=lambda f: rm.triangles(f, REGIONS["wedge"], tanh_sinh=True, start=1),
            b=b, a_name="tanh-sinh triangles", b_name=b_name))
    def oblique():
        # |s - c|^-1/2 times the x-extent of the line x + y = s in the square (s, then
        # 2 - s), in closed form on [0, c], [c, 1], [1, 2] with t = |s - c|
        c = m("0.7071")
        t1, t2 = 1 - c, 2 - c
        first = 4 * c ** 1.5 / 3
        second = 2 * t1 ** 1.5 / 3 + 2 * c * mp.sqrt(t1)
        third = (2 * (2 - c) * mp.sqrt(t2) - 2 * t2 ** 1.5 / 3) - (
            2 * (2 - c) * mp.sqrt(t1) - 2 * t1 ** 1.5 / 3)
        return first + second + third

    out.append(Case(
        "singular", "1/sqrt|x+y-c|", "square", "1/SQRT(ABS(X+Y-0.7071))",
        a=lambda f: rm.sliced(f, lambda u, v: (v, u - v),
                              [(0, "0.7071", 1), ("0.7071", 1, 0), (1, "1.125", None),
                               ("1.125", "1.25", None), ("1.25", "1.5", None), ("1.5", 2, None)],
                              lambda u: (max(m(0), u - 1), min(m(1), u))),
        b=oblique, a_name="slices along x + y, sqrt substitution", b_name="closed form"))
    return out


def thin_cases():
    out = []
    eps = m("0.0001")
    out.append(Case(
        "thin", "e^(x+y)", "thin", "EXP(X+Y)",
        a=lambda f: rm.cells(f, [0, 1], [0, "0.0001"], order=16, order_y=4),
        b=lambda: (mp.e - 1) * mp.expm1(eps),
        a_name="cells", b_name="closed form"))

    slant_eps = m("0.0001220703125")

    def slant():
        # p = (s, s + e t): the t integral of cos(s (s + e t)) in closed form
        e = slant_eps
        g = lambda s: (2 * mp.cos(s * s + e * s / 2) * mp.sin(e * s / 2) / (e * s)  # noqa: E731
                       if s != 0 else mp.mpf(1))
        return e * (rm.quad1(g, [0, 1]) + m(1) / 2)

    out.append(Case(
        "thin", "cos(xy)+x", "thin_slant", "COS(X*Y)+X",
        a=lambda f: rm.triangles(f, REGIONS["thin_slant"]),
        b=slant, a_name="triangles", b_name="1D, closed form across"))
    out.append(Case(
        "thin", "|x-c|", "thin", f"ABS(X-{C1})",
        a=lambda f: rm.triangles(f, REGIONS["thin"], [(1, 0, C1)]),
        b=lambda: rm.abs_int(C1, 0, 1) * eps,
        a_name="triangles cut at the kink", b_name="closed form"))
    out.append(Case(
        "thin", "x>s", "thin_slant", _step(f"X-{S}"),
        a=lambda f: rm.triangles(f, REGIONS["thin_slant"], [(1, 0, S)]),
        b=lambda: rm.to_mp((1 - Q(S)) * Q("0.0001220703125")),
        a_name="triangles cut at the step", b_name="exact"))
    sigma = 1 / mp.sqrt(40000)
    ws = [sigma * w for w in (0.5, 1, 2, 3, 4, 6, 8, 11, 15)]
    out.append(Case(
        "thin", "gauss@0.3141", "thin", "1+100*EXP(-20000*(X-0.3141)*(X-0.3141))",
        a=lambda f: rm.cells(f, _around("0.3141", ws), [0, "0.0001"], order=20, order_y=2),
        b=lambda: eps * (1 + 100 * rm.gauss(20000, "0.3141", 0, 1)),
        a_name="cells about the peak", b_name="closed form (erf)"))
    out.append(Case(
        "thin", "2+sin(100y)", "thin_tall", "2+SIN(100*Y)",
        a=lambda f: rm.cells(f, [0, "0.0001"], _grid(0, 1, 32), order=2, order_y=20),
        b=lambda: eps * (2 + (1 - mp.cos(100)) / 100),
        a_name="cells", b_name="closed form"))
    out.append(Case(
        "thin", "xy", "thin_triangle", "X*Y",
        a=lambda f: rm.triangles(f, REGIONS["thin_triangle"]),
        b=lambda: rm.to_mp(Q(1, 8) * Q("0.0001") ** 2),
        a_name="triangles", b_name="exact"))
    out.append(Case(
        "thin", "x*x*y", "thin_slant", "X*X*Y",
        a=lambda f: rm.triangles(f, REGIONS["thin_slant"], start=1),
        b=lambda: rm.to_mp(rm.exact_polynomial(REGIONS["thin_slant"], [],
                                               lambda cx, cy: {(2, 1): Q(1)})),
        a_name="triangles", b_name="exact rational"))
    return out


def shape_cases():
    out = []
    for region in ("wedge", "flat_kite", "dart", "chevron", "triangle", "arrow"):
        out.append(Case(
            "shape", "x*x*y*y", region, "X*X*Y*Y",
            a=lambda f, region=region: rm.triangles(f, REGIONS[region], order=6),
            b=lambda region=region: rm.to_mp(rm.exact_polynomial(
                REGIONS[region], [], lambda cx, cy: {(2, 2): Q(1)})),
            a_name="triangles", b_name="exact rational"))
    for region in ("dart", "sheared"):
        out.append(Case(
            "shape", "e^(x-y)", region, "EXP(X-Y)",
            a=lambda f, region=region: rm.triangles(f, REGIONS[region], second=True, order=28),
            b=lambda region=region: mp.re(rm.exp_linear(REGIONS[region], 1, -1)),
            a_name="triangles (other split)", b_name="closed form (divided differences)"))
    for region in ("chevron", "flat_kite"):
        out.append(Case(
            "shape", "cos(3x+2y)", region, "COS(3*X+2*Y)",
            a=lambda f, region=region: rm.triangles(f, REGIONS[region], second=True),
            b=lambda region=region: mp.re(rm.exp_linear(REGIONS[region], 3j, 2j)),
            a_name="triangles (other split)", b_name="closed form (divided differences)"))

    def arrow_polar():
        # star-shaped from the corner (0, 0): the rho integral of rho/(1+rho^2) is
        # ln(1 + R^2)/2; R to the side from (4, 0) to (0.3, 0.3), then to (0, 3)
        def R(theta):
            d = (mp.cos(theta), mp.sin(theta))
            return rm._ray_exit([rm._point(p) for p in REGIONS["arrow"]], (m(0), m(0)), d)

        return rm.quad1(lambda t: mp.log(1 + R(t) ** 2) / 2, [0, mp.pi / 4, mp.pi / 2])

    out.append(Case(
        "shape", "1/(1+x*x+y*y)", "arrow", "1/(1+X*X+Y*Y)",
        a=lambda f: rm.triangles(f, REGIONS["arrow"],
                                 lines=_x_lines([Q(j, 4) for j in range(1, 16)])
                                 + _y_lines([Q(j, 4) for j in range(1, 12)])),
        b=arrow_polar, a_name="triangles", b_name="1D in the angle, closed form along"))
    return out


def magnitude_cases():
    out = []
    exy = lambda: mp.ei(1) - mp.euler  # noqa: E731  the integral of e^(xy) over [0,1]^2
    for tag, scale in (("1e12", "1000000000000"), ("1e-12", "0.000000000001")):
        out.append(Case(
            "magnitude", f"{tag}*e^(xy)", "square", f"{scale}*EXP(X*Y)",
            a=lambda f: rm.cells(f, [0, 1], [0, 1], order=16),
            b=lambda scale=scale: m(scale) * exy(),
            a_name="cells", b_name="closed form (Ei)"))
    out.append(Case(
        "magnitude", "1e-21*(1+cos32x)", "square", "0.000000000000000000001*(1+COS(32*PI*X))",
        a=lambda f: rm.cells(f, _grid(0, 1, 4), [0, 1], order=48, order_y=2),
        b=lambda: m("1e-21") * (1 + mp.sin(32 * mp.pi) / (32 * mp.pi)),
        a_name="cells 4x1", b_name="closed form"))
    for tag, formula in (("1+1e6(x-0.5)", "1+1000000*(X-0.5)"),
                         ("1+1e8(x-0.5)(y-0.5)", "1+100000000*(X-0.5)*(Y-0.5)")):
        out.append(Case(
            "magnitude", tag, "square", formula,
            a=lambda f: rm.cells(f, [0, 1], [0, 1], order=4),
            b=lambda: m(1), a_name="cells", b_name="exact"))
    out.append(Case(
        "magnitude", "1+1e8sin(2pi x)", "square", "1+100000000*SIN(2*PI*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 4), [0, 1], order=20, order_y=2),
        b=lambda: 1 + m(10) ** 8 * (1 - mp.cos(2 * mp.pi)) / (2 * mp.pi),
        a_name="cells", b_name="closed form", dps=50))
    L = m(1000000)

    def huge_b():
        # y inside x in closed form: atan(L / sqrt(1 + x^2)) / sqrt(1 + x^2)
        g = lambda x: mp.atan(L / mp.sqrt(1 + x * x)) / mp.sqrt(1 + x * x)  # noqa: E731
        return rm.quad1(g, [0] + [m(10) ** k for k in range(0, 6)] + [L])

    out.append(Case(
        "magnitude", "1/(1+x*x+y*y)", "huge", "1/(1+X*X+Y*Y)",
        a=lambda f: rm.polar(f, REGIONS["huge"], ("0", "0"), [m(10) ** k for k in range(-1, 6)]),
        b=huge_b, a_name="polar about the corner", b_name="1D, closed form across"))
    out.append(Case(
        "magnitude", "xy", "huge", "X*Y",
        a=lambda f: rm.cells(f, [0, L], [0, L], order=4),
        b=lambda: L ** 4 / 4, a_name="cells", b_name="exact"))
    out.append(Case(
        "magnitude", "cos(1e6x)", "tiny", "COS(1000000*X)",
        a=lambda f: rm.cells(f, [0, "0.000001"], [0, "0.000001"], order=16),
        b=lambda: mp.sin(1) * m("1e-12"), a_name="cells", b_name="closed form"))
    out.append(Case(
        "magnitude", "x-1e6", "far", "X-1000000",
        a=lambda f: rm.cells(f, ["1000000", "1000001"], [0, 1], order=4),
        b=lambda: m("0.5"), a_name="cells", b_name="exact"))
    out.append(Case(
        "magnitude", "e^(x-1000000.5)", "far", "EXP(X-1000000.5)",
        a=lambda f: rm.cells(f, ["1000000", "1000001"], [0, 1], order=16, order_y=2),
        b=lambda: 2 * mp.sinh(m("0.5")), a_name="cells", b_name="closed form"))
    out.append(Case(
        "magnitude", "e^(100x)", "square", "EXP(100*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 16), [0, 1], order=20, order_y=2),
        b=lambda: mp.expm1(100) / 100, a_name="cells", b_name="closed form"))
    out.append(Case(
        "magnitude", "e^(-100x)", "square", "EXP(-100*X)",
        a=lambda f: rm.cells(f, _grid(0, 1, 50), [0, 1], order=20, order_y=2),
        b=lambda: -mp.expm1(-100) / 100, a_name="cells", b_name="closed form"))
    return out


def none_cases():
    """Integrals that do not exist: no reference."""
    rows = (
        ("1/(x-0.3)", "1/(X-0.3)", "pole at x = 0.3: not integrable (only a principal value)"),
        ("ln(x-0.5)", "LN(X-0.5)", "logarithm of a negative number for x < 0.5"),
        ("sqrt(x-0.5)", "SQRT(X-0.5)", "root of a negative number for x < 0.5"),
        ("1/(x-c)^2", f"1/((X-{C1})*(X-{C1}))", "double pole at x = c: +infinity"),
        ("1/|x+y-c|", "1/ABS(X+Y-0.7071)", "1/|t| along a line: +infinity"),
        ("1/r^2", f"1/((X-{C1})*(X-{C1})+(Y-{C2})*(Y-{C2}))", "1/r^2 at a point: +infinity"),
        ("1/cos(pi x)", "1/COS(PI*X)", "pole at x = 1/2: not integrable"),
        ("|x-c|^-1.5", f"1/SQRT(ABS(X-{C1}))/ABS(X-{C1})", "|x - c|^-3/2: +infinity"),
        ("1/(x*x+y*y)", "1/(X*X+Y*Y)", "1/r^2 at the corner (0, 0): +infinity"),
    )
    return [Case("none", tag, "square", formula, exists=False, note=note)
            for tag, formula, note in rows]


def all_cases():
    cases = (alias_cases() + peak_cases() + kink_cases() + jump_cases() + singular_cases()
             + thin_cases() + shape_cases() + magnitude_cases() + none_cases())
    names = [c.name for c in cases]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise ValueError(f"duplicate case names: {sorted(dup)}")
    return cases


FAMILIES = ("alias", "peak", "kink", "jump", "singular", "thin", "shape", "magnitude", "none")
