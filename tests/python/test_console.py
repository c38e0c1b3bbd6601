"""The module's results against quadint-cli's --json for the same input: the value to
the bit, every other field as printed."""

import pytest

import quadint
from conftest import DART, SQUARE, cli_json, same_80_bits, same_float

# (name, formula, corners, counts, keywords of integrate(), quadint-cli's options)
CASES = [
    ("default square", "x*x", SQUARE, None, {}, []),
    ("counter-clockwise, another first corner", "x*x+3*y", [(-1, 1), (-1, -1), (1, -1), (1, 1)],
     (10, 10), {}, []),
    ("levels: smooth", "exp(-x*x-y*y)", [(0, 0), (2, 0), (2, 1), (0, 1)], (64, 64), {}, []),
    ("odd count: no estimate", "sin(x)*cos(y)", SQUARE, (15, 101), {}, []),
    ("general quadrilateral, decimal corners as text", "SQRT(X*X+Y*Y)/(1+ABS(X-Y))*LN(2+X*X)",
     [("0.1", "-0.2"), ("2.3", "0.1"), ("1.9", "1.7"), ("-0.3", "1.2")], (300, 200), {}, []),
    ("general quadrilateral, float corners", "(X*X-Y*Y)/(1+X*X+Y*Y)+3*X*Y-(X-2*Y)*(X+0.5)",
     [(0.1, -0.2), (2.3, 0.1), (1.9, 1.7), (-0.3, 1.2)], (128, 256), {}, []),
    ("non-convex: two triangles", "EXP(-X*Y)", DART, (512, 512), {}, []),
    ("degenerate: a triangle", "1", [(0, 0), (1, 0), (0, 1), (0, 1)], (10, 10), {}, []),
    ("one thread", "x*y+1", SQUARE, (400, 300), {"threads": 1}, ["--threads", "1"]),
    ("three threads", "x*y+1", SQUARE, (400, 300), {"threads": 3}, ["--threads", "3"]),
    ("Clenshaw-Curtis grid", "exp(x)*cos(y)", SQUARE, (32, 32), {"rule": "cc"},
     ["--rule", "cc"]),
    ("tolerance, trapezoid", "exp(-x*x-y*y)", SQUARE, None, {"tol": 1e-10, "rule": "trapezoid"},
     ["--tol", "1e-10", "--rule", "trapezoid"]),
    ("tolerance, rule chosen: smooth", "exp(-x*x-y*y)", SQUARE, None, {"tol": 1e-10},
     ["--tol", "1e-10"]),
    ("tolerance, rule chosen: a kink", "abs(x-0.3)*y", SQUARE, None, {"tol": 1e-6},
     ["--tol", "1e-6"]),
    ("tolerance, Clenshaw-Curtis", "exp(-x*x-y*y)", SQUARE, None, {"tol": 1e-13, "rule": "cc"},
     ["--tol", "1e-13", "--rule", "cc"]),
    ("double precision, Clenshaw-Curtis", "cos(3*x+2*y)*exp(-x*y)", SQUARE, None,
     {"tol": 1e-10, "rule": "cc", "precision": "double"},
     ["--tol", "1e-10", "--rule", "cc", "--precision", "double"]),
    ("double precision, trapezoid", "sin(x*y)+arctg(x)-ln(2+y)+sqrt(3+x)", SQUARE, None,
     {"tol": 1e-8, "rule": "trapezoid", "precision": "double"},
     ["--tol", "1e-8", "--rule", "trapezoid", "--precision", "double"]),
    ("double precision, rule chosen: adaptive", "abs(x-0.3)*y", SQUARE, None,
     {"tol": 1e-6, "precision": "double"}, ["--tol", "1e-6", "--precision", "double"]),
    ("double precision, adaptive on two threads", "sin(3*x)*exp(y)", DART, (50, 30),
     {"tol": 1e-12, "rule": "adaptive", "threads": 2, "precision": "double"},
     ["--tol", "1e-12", "--rule", "adaptive", "--threads", "2", "--precision", "double"]),
    ("tolerance missed: budget", "sqrt(abs(x-0.3))", SQUARE, (8, 8),
     {"tol": 1e-12, "max_nodes": 20000}, ["--tol", "1e-12", "--max-nodes", "20000"]),
    ("adaptive", "exp(-x*x-y*y)", SQUARE, None, {"tol": 1e-10, "rule": "adaptive"},
     ["--tol", "1e-10", "--rule", "adaptive"]),
    ("adaptive, non-convex, first partition from the counts", "sin(3*x)*exp(y)", DART, (50, 30),
     {"tol": 1e-12, "rule": "adaptive", "threads": 2},
     ["--tol", "1e-12", "--rule", "adaptive", "--threads", "2"]),
    ("adaptive missed: budget", "sqrt(abs(x-y*0.7-0.1))", SQUARE, None,
     {"tol": 1e-14, "rule": "adaptive", "max_nodes": 30000},
     ["--tol", "1e-14", "--rule", "adaptive", "--max-nodes", "30000"]),
    ("adaptive met absolutely", "x*y", SQUARE, None,
     {"tol": 1e-300, "abs_tol": 1e-6, "rule": "adaptive"},
     ["--tol", "1e-300", "--abs-tol", "1e-6", "--rule", "adaptive"]),
    ("tolerance met absolutely", "x*y", SQUARE, None, {"tol": 1e-300, "abs_tol": 1e-6},
     ["--tol", "1e-300", "--abs-tol", "1e-6"]),
    ("peak the grid does not resolve", "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))",
     [(0, 0), (1, 0), (1, 1), (0, 1)], (16, 16), {}, []),
    ("pole between the nodes: a warning", "1/(X-0.3)", SQUARE, None, {}, []),
]


@pytest.mark.parametrize("name,formula,corners,counts,keywords,options", CASES,
                         ids=[c[0] for c in CASES])
def test_result_is_the_consoles(name, formula, corners, counts, keywords, options):
    r = quadint.integrate(formula, corners, counts, **keywords)
    j = cli_json(formula, corners, counts, *options)
    assert same_80_bits(r.exact, j["value"]), (r.exact, j["value"])
    assert r.value == float(r.exact)
    for field in ("trapezoid", "estimate", "extrapolated", "extrapolated_estimate"):
        assert same_float(getattr(r, field), j[field]), field
    assert (r.regime, r.region, r.rule, list(r.counts), r.nodes, r.cells, r.converged) == (
        j["regime"], j["region"], j["rule"], j["counts"], j["nodes"], j.get("cells"),
        j["converged"])
    assert (r.resolution, r.warning) == (j["resolution"], j["warning"])


def test_compiled_formula_gives_the_same_bits_each_time():
    f = quadint.compile("sin(x)*cos(y)+exp(-(x*x+y*y))")
    once = quadint.integrate("sin(x)*cos(y)+exp(-(x*x+y*y))", DART, (99, 100)).exact
    assert {f.integrate(DART, (99, 100), threads=t).exact for t in (1, 2, 0)} == {once}
    assert quadint.integrate(f, DART, (99, 100)).exact == once


def test_numpy_corners_and_counts():
    np = pytest.importorskip("numpy")
    corners = np.array([(0.1, -0.2), (2.3, 0.1), (1.9, 1.7), (-0.3, 1.2)])
    counts = np.array([30, 40], dtype=np.int32)
    r = quadint.integrate("x*y", corners, counts)
    assert r.exact == quadint.integrate("x*y", corners.tolist(), (30, 40)).exact
    assert r.counts == (30, 40)
