"""Proofs (prove=True): every enclosure holds a reference computed without quadint (exact
rationals for polynomials over rational corners, mpmath to 40 digits otherwise), and
is quadint-cli's --prove --json for the same input; refusals are exceptions where the
console fails, results where it says "not proven"."""

import json
from fractions import Fraction

import pytest

import quadint
from conftest import DART, SQUARE, run_cli

pytestmark = pytest.mark.skipif(not quadint.proof_available(),
                                reason="built without Arb: no proofs")


class Poly:
    """A polynomial in the square's coordinates (u, v), with exact coefficients."""

    def __init__(self, terms):
        self.terms = {k: c for k, c in terms.items() if c != 0}

    @staticmethod
    def of(c):
        return c if isinstance(c, Poly) else Poly({(0, 0): Fraction(c)})

    def __add__(self, o):
        o = Poly.of(o)
        t = dict(self.terms)
        for k, c in o.terms.items():
            t[k] = t.get(k, 0) + c
        return Poly(t)

    __radd__ = __add__

    def __neg__(self):
        return Poly({k: -c for k, c in self.terms.items()})

    def __sub__(self, o):
        return self + (-Poly.of(o))

    def __rsub__(self, o):
        return Poly.of(o) - self

    def __mul__(self, o):
        o = Poly.of(o)
        t = {}
        for (a, b), c in self.terms.items():
            for (p, q), d in o.terms.items():
                t[(a + p, b + q)] = t.get((a + p, b + q), 0) + c * d
        return Poly(t)

    __rmul__ = __mul__

    def at_centre(self):
        return self.terms.get((0, 0), Fraction(0))

    def over_square(self):
        """The integral over [-1, 1]^2."""
        def line(n):
            return Fraction(2, n + 1) if n % 2 == 0 else 0
        return sum(c * line(a) * line(b) for (a, b), c in self.terms.items())


def exact_integral(f, corners):
    """The integral of the polynomial f over the quadrilateral with these corners (taken
    as exact decimals), through the bilinear map of the square, whose Jacobian keeps
    one sign on a convex or degenerate quadrilateral."""
    (x1, y1), (x2, y2), (x3, y3), (x4, y4) = [(Fraction(x), Fraction(y)) for x, y in corners]
    u, v = Poly({(1, 0): Fraction(1)}), Poly({(0, 1): Fraction(1)})
    n = [(1 - u) * (1 - v) * Fraction(1, 4), (1 + u) * (1 - v) * Fraction(1, 4),
         (1 + u) * (1 + v) * Fraction(1, 4), (1 - u) * (1 + v) * Fraction(1, 4)]
    x = x1 * n[0] + x2 * n[1] + x3 * n[2] + x4 * n[3]
    y = y1 * n[0] + y2 * n[1] + y3 * n[2] + y4 * n[3]
    du = [(-(1 - v)) * Fraction(1, 4), (1 - v) * Fraction(1, 4), (1 + v) * Fraction(1, 4),
          (-(1 + v)) * Fraction(1, 4)]
    dv = [(-(1 - u)) * Fraction(1, 4), (-(1 + u)) * Fraction(1, 4), (1 + u) * Fraction(1, 4),
          (1 - u) * Fraction(1, 4)]
    xs, ys = (x1, x2, x3, x4), (y1, y2, y3, y4)
    xu = sum((a * d for a, d in zip(xs, du)), Poly({}))
    xv = sum((a * d for a, d in zip(xs, dv)), Poly({}))
    yu = sum((a * d for a, d in zip(ys, du)), Poly({}))
    yv = sum((a * d for a, d in zip(ys, dv)), Poly({}))
    jacobian = xu * yv - xv * yu
    sign = 1 if jacobian.at_centre() > 0 else -1
    return (f(x, y) * jacobian * sign).over_square()


def holds(r, reference):
    """Whether both forms of the enclosure hold the reference."""
    lower, upper = Fraction(r.lower_text), Fraction(r.upper_text)
    return (Fraction(r.lower) <= lower <= reference <= upper <= Fraction(r.upper))


# (formula, the same as a Python function of exact polynomials, corners)
POLYNOMIALS = [
    ("x*x*y-0.3*y*y+2", lambda x, y: x * x * y - Fraction("0.3") * y * y + 2, SQUARE),
    ("x*y*y*y+x-1.25", lambda x, y: x * y * y * y + x - Fraction("1.25"),
     [("0.1", "-0.2"), ("2.3", "0.1"), ("1.9", "1.7"), ("-0.3", "1.2")]),
    ("(x-y)*(x+2*y)*(x-0.5)", lambda x, y: (x - y) * (x + 2 * y) * (x - Fraction("0.5")),
     [(0, 0), ("3.5", 0), (2, "2.25"), ("0.5", 1)]),
    ("x*x+y*y*y*y", lambda x, y: x * x + y * y * y * y, [(0, 0), (1, 0), (0, 1), (0, 1)]),
]


@pytest.mark.parametrize("formula,f,corners", POLYNOMIALS, ids=[p[0] for p in POLYNOMIALS])
def test_polynomials_over_rational_corners(formula, f, corners):
    exact = exact_integral(f, corners)
    for tol in (1e-6, 1e-12):
        r = quadint.integrate(formula, corners, prove=True, tol=tol)
        assert r.proven and r.reason is None
        assert holds(r, exact), (r, exact)
        width = Fraction(r.upper_text) - Fraction(r.lower_text)
        assert width <= Fraction(tol) * abs(exact) * Fraction(101, 100)


def test_non_convex_region_as_its_two_triangles():
    def f(x, y):
        return x * x * y + 3 * x - y

    # The dart's reflex corner P4 = (0.5, 1): the triangles P4 P1 P2 and P4 P2 P3.
    p1, p2, p3, p4 = [(Fraction(x), Fraction(y)) for x, y in [(0, 0), (2, 1), (0, 2), ("0.5", 1)]]
    exact = exact_integral(f, [p4, p1, p2, p2]) + exact_integral(f, [p4, p2, p3, p3])
    r = quadint.integrate("x*x*y+3*x-y", [(0, 0), (2, 1), (0, 2), ("0.5", 1)], prove=True)
    assert r.proven and r.region == "non-convex" and holds(r, exact)


def mp_references():
    mpmath = pytest.importorskip("mpmath")
    mp = mpmath.mp
    mp.dps = 40
    e, pi = mp.e, mp.pi
    unit = [(0, 0), (1, 0), (1, 1), (0, 1)]
    return [
        ("exp(-x*x-y*y)", [(0, 0), (2, 0), (2, 1), (0, 1)],
         pi / 4 * mpmath.erf(2) * mpmath.erf(1)),
        ("cos(x)*cos(y)", SQUARE, (2 * mpmath.sin(1)) ** 2),
        ("sin(PI*x)*sin(PI*y)", unit, 4 / pi ** 2),
        ("ln(2+x*x+y)", unit, mpmath.quad(lambda x, y: mpmath.log(2 + x * x + y), [0, 1], [0, 1])),
        ("arctg(x*y)/(1+x*x)", unit,
         mpmath.quad(lambda x, y: mpmath.atan(x * y) / (1 + x * x), [0, 1], [0, 1])),
        # |x - y| integrated over y first: x^2 + 1.
        ("abs(x-y)*exp(x)", SQUARE, 2 * e - 6 / e),  # an oblique kink: slow to narrow
        # Unbounded but integrable, on B's edge and at its corner; removable on a line.
        ("ln(x)*exp(y)", unit, 1 - e),
        ("1/sqrt(x*x+y*y)", unit, 2 * mpmath.asinh(1)),
        ("sin(x)/x", SQUARE, 4 * mpmath.si(1)),
    ]


def test_mpmath_references():
    for formula, corners, reference in mp_references():
        exact = Fraction(str(reference))  # 40 digits: the error is far below any width here
        for tol in ((1e-4, 1e-6) if "abs" in formula else (1e-8, 1e-10)):
            r = quadint.integrate(formula, corners, prove=True, tol=tol)
            assert r.proven, (formula, r)
            assert holds(r, exact), (formula, r, reference)


def test_enclosures_nest_across_tolerances():
    formula = "ABS(X-Y)*EXP(X)+SQRT(X+1)+COS(3*Y)"
    runs = [quadint.integrate(formula, SQUARE, prove=True, tol=tol) for tol in (1e-3, 1e-4, 1e-5)]
    for wide, narrow in zip(runs, runs[1:]):
        assert wide.proven and narrow.proven
        assert (Fraction(wide.lower_text) <= Fraction(narrow.lower_text)
                <= Fraction(narrow.upper_text) <= Fraction(wide.upper_text))


def cli_prove(formula, corners, *options):
    p = run_cli(formula, corners, None, "--prove", "--json", *options)
    return p.returncode, p


# (formula, corners, keywords, quadint-cli's options); each ends within its budget.
SAME_AS_CONSOLE = [
    ("x*x*y-0.3*y*y+2", SQUARE, {}, []),
    ("exp(-x*x-y*y)*SQRT(2+X)", [("0.1", "-0.2"), ("2.3", "0.1"), ("1.9", "1.7"), ("-0.3", "1.2")],
     {"tol": 1e-12, "threads": 1}, ["--tol", "1e-12", "--threads", "1"]),
    ("EXP(-X*Y)", DART, {"abs_tol": 1e-9, "threads": 2}, ["--abs-tol", "1e-9", "--threads", "2"]),
    ("sin(x)*cos(y)", SQUARE, {}, []),  # 0 inside: no relative tolerance can be met
]


@pytest.mark.parametrize("formula,corners,keywords,options", SAME_AS_CONSOLE,
                         ids=[c[0] for c in SAME_AS_CONSOLE])
def test_proof_is_the_consoles(formula, corners, keywords, options):
    status, p = cli_prove(formula, corners, *options)
    assert status in (0, 3), p.stderr
    j = json.loads(p.stdout)
    r = quadint.integrate(formula, corners, prove=True, **keywords)
    assert (r.lower_text, r.upper_text, r.midpoint_text, r.radius_text) == (
        j["lower"], j["upper"], j["midpoint"], j["radius"])
    assert (r.proven, r.region, r.cells, r.evaluated, r.precision, r.reason) == (
        j["proven"], j["region"], j["cells"], j["evaluated"], j["precision"], j["reason"])
    assert r.proven == (status == 0)
    assert r.tolerance == float(j["tolerance"])
    # What only a grid has is absent, as in the console's JSON.
    assert (r.rule, r.regime, r.counts, r.nodes, r.trapezoid, r.estimate, r.converged) == (
        None,) * 7
    assert Fraction(r.value) == Fraction(j["midpoint"]) or r.value == float(j["midpoint"])
    value, error = Fraction(r.value), Fraction(r.error)
    assert value - error <= Fraction(j["lower"]) <= Fraction(j["upper"]) <= value + error


def test_budget_that_ends_first_gives_a_result_not_proven():
    formula, tol = "ABS(X-Y)*EXP(X)", 1e-14
    status, p = cli_prove(formula, SQUARE, "--tol", "1e-14", "--max-seconds", "0.2")
    assert status == 3
    r = quadint.integrate(formula, SQUARE, prove=True, tol=tol, max_seconds=0.2)
    assert r.proven is False
    assert r.reason.startswith("not proven: the budget of 0.2 seconds ended first")
    mpmath = pytest.importorskip("mpmath")
    mpmath.mp.dps = 40
    assert holds(r, Fraction(str(2 * mpmath.mp.e - 6 / mpmath.mp.e)))


@pytest.mark.parametrize("formula,where", [
    ("1/(X-0.3)", "x = 0.3"),
    ("LN(X)", "x = "),
    ("SQRT(X-0.5)*Y", "x = "),
])
def test_integral_that_may_not_exist_is_refused_as_the_console_refuses_it(formula, where):
    status, p = cli_prove(formula, SQUARE)
    assert status == 1 and p.stdout == ""
    with pytest.raises(quadint.NoIntegralError) as info:
        quadint.integrate(formula, SQUARE, prove=True)
    assert str(info.value) == p.stderr.rstrip("\n")
    assert where in str(info.value) and "integral" in str(info.value)
    assert isinstance(info.value, quadint.Error) and isinstance(info.value, ArithmeticError)
    # The fixed grid keeps its finite value: no node lands on the pole.
    assert quadint.integrate("1/(X-0.3)", SQUARE).value is not None


def test_corners_are_what_was_given_exactly():
    # A str corner is the decimal written; a float, its binary value, which is not 0.1.
    text = quadint.integrate("1", [(0, 0), ("0.1", 0), ("0.1", 1), (0, 1)], prove=True,
                             abs_tol=1e-25)
    binary = quadint.integrate("1", [(0, 0), (0.1, 0), (0.1, 1), (0, 1)], prove=True,
                               abs_tol=1e-25)
    assert holds(text, Fraction(1, 10)) and not holds(text, Fraction(0.1))
    assert holds(binary, Fraction(0.1)) and not holds(binary, Fraction(1, 10))
    big = quadint.integrate("x", [(0, 0), (10 ** 30, 0), (10 ** 30, 1), (0, 1)], prove=True)
    assert holds(big, Fraction(10 ** 60, 2))


def test_compiled_formula_and_numpy_corners():
    np = pytest.importorskip("numpy")
    f = quadint.compile("x*y+1")
    corners = np.array([(0.0, 0.0), (2.0, 0.0), (2.0, 3.0), (0.0, 3.0)])
    r = f.integrate(corners, prove=True)
    assert r.proven and holds(r, Fraction(9 + 6))


def test_progress_and_ctrl_c_stop_a_long_proof():
    import os
    import signal
    import threading
    import faulthandler

    seen = []
    r = quadint.integrate("ABS(X-Y*0.7-0.1)*EXP(X)", SQUARE, prove=True, tol=1e-15,
                          max_seconds=0.5, progress=seen.append)
    assert not r.proven and seen[-1] == 1.0 and seen == sorted(seen) and len(seen) > 2

    faulthandler.dump_traceback_later(120, exit=True)
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            quadint.integrate("ABS(X-Y*0.7-0.1)*EXP(X)", SQUARE, prove=True, tol=1e-15,
                              max_seconds=3600)
    finally:
        timer.cancel()
        faulthandler.cancel_dump_traceback_later()
