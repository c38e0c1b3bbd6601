"""Errors: the program's own texts in Python's exception classes, and every bad
argument refused with a message that names it."""

import builtins
import json
import math
import pickle
import traceback

import pytest

import quadint
from conftest import SQUARE, cli_error, run_cli, same_80_bits

BIG_NUMBER = "1" + "0" * 5000  # beyond the 80-bit range


SYNTAX_ERRORS = [
    "x+(y", "x+", "sin x", "", "   ", "x y", "2.", "1e5", "pi*z", "ą*x", "x+€", "x+\udc80",
    "(" * 60_000 + "x" + ")" * 59_999,
]


@pytest.mark.parametrize("formula", SYNTAX_ERRORS, ids=[repr(f[:12]) for f in SYNTAX_ERRORS])
def test_syntax_error_is_the_consoles(formula):
    with pytest.raises(quadint.SyntaxError) as info:
        quadint.integrate(formula, SQUARE)
    e = info.value
    assert str(e) == e.msg == cli_error(formula)
    assert f"Lokalizacja: {e.position} znak." in e.msg
    assert e.offset == e.position and e.text == formula
    assert isinstance(e, builtins.SyntaxError) and isinstance(e, quadint.Error)


def test_syntax_error_prints_the_formula_with_a_caret():
    with pytest.raises(quadint.SyntaxError) as info:
        quadint.compile("x*y+sinx")
    lines = traceback.format_exception_only(type(info.value), info.value)
    text = "".join(lines)
    assert "x*y+sinx" in text and "^" in text
    assert "quadint.SyntaxError: Błąd w wyrażeniu funkcji: Nieznany symbol" in text


@pytest.mark.parametrize("formula,corners", [
    ("1/x", SQUARE),
    ("ln(x-x)", SQUARE),
    ("sqrt(x-5)", SQUARE),
    ("exp(x*20000)", SQUARE),
    ("1", [("1E4932", "1E4932"), ("1E4932", "-1E4932"), ("-1E4932", "-1E4932"),
           ("-1E4932", "1E4932")]),
    ("1/(X+Y+2)", [(1, 1), (1, -1), (-1, -1), (-1, 1)]),  # only at the very last node
])
def test_integration_fault_is_the_consoles(formula, corners):
    # The refinement meets the fault at its grid node; the chosen rule (and the adaptive
    # one) is compared below.
    for keywords in ({}, {"tol": 1e-8, "rule": "trapezoid"}, {"rule": "cc"}):
        with pytest.raises(quadint.FloatingPointError) as info:
            quadint.integrate(formula, corners, **keywords)
        assert str(info.value) == cli_error(formula, corners)
        assert info.value.point is None
        assert isinstance(info.value, builtins.FloatingPointError)


def test_nul_in_a_formula_is_refused():
    # The compiler would end the formula there and integrate "x" for "x\0+1".
    with pytest.raises(ValueError, match="NUL"):
        quadint.compile("x\0+1")


def test_number_beyond_the_extended_range_is_the_consoles():
    with pytest.raises(quadint.FloatingPointError) as info:
        quadint.compile(BIG_NUMBER)
    assert str(info.value) == cli_error(BIG_NUMBER) == "Floating point overflow."


@pytest.mark.parametrize("formula", ["1/x", "ln(x-x)", "sqrt(x-5)", "1/(X+Y+2)"])
def test_adaptive_fault_is_the_consoles(formula):
    # Its nodes lie inside the cells: a fault at a grid node alone (x = 0, a corner) is
    # one it may never meet, as in the console.
    p = run_cli(formula, SQUARE, None, "--tol", "1e-8", "--rule", "adaptive", "--json")
    if p.returncode == 1:
        with pytest.raises(quadint.FloatingPointError) as info:
            quadint.integrate(formula, SQUARE, tol=1e-8, rule="adaptive")
        assert str(info.value) == p.stderr.rstrip("\n")
    else:
        r = quadint.integrate(formula, SQUARE, tol=1e-8, rule="adaptive")
        assert same_80_bits(r.exact, json.loads(p.stdout, parse_float=str)["value"])


@pytest.mark.parametrize("corners", [
    [(1, 1), (-1, -1), (1, -1), (-1, 1)],
    [(0, 0), (1, 1), (1, 0), (0, 1)],
    [(0, 0), (2, 0), (0, 2), (2, 2)],
])
def test_crossed_region_is_the_consoles(corners):
    with pytest.raises(quadint.RegionError) as info:
        quadint.integrate("x", corners)
    assert str(info.value) == cli_error("x", corners)
    assert isinstance(info.value, ValueError)


def test_refusals_of_the_engine_are_value_errors_with_its_text():
    with pytest.raises(ValueError, match=r"^A Clenshaw-Curtis grid of 25010001 nodes"):
        quadint.integrate("x", SQUARE, (5000, 5000), rule="cc")
    with pytest.raises(ValueError, match=r"^The first grid needs 251001 evaluations, more than "
                                         r"the 1000 allowed\.$"):
        quadint.integrate("x", SQUARE, (500, 500), tol=1e-5, max_nodes=1000)


nan, inf = math.nan, math.inf


@pytest.mark.parametrize("arguments,keywords,error,text", [
    (((0, 10),), {}, ValueError, "XCOUNT must be from 1"),
    (((10, -1),), {}, ValueError, "YCOUNT must be from 1"),
    (((10, 2 ** 64),), {}, ValueError, "YCOUNT must be from 1 to 18446744073709551615"),
    (((10,),), {}, ValueError, "counts"),
    (((10, 10, 10),), {}, ValueError, "counts"),
    ((10,), {}, TypeError, "counts"),
    (((2.5, 10),), {}, TypeError, "XCOUNT must be a whole number"),
    ((("10", "10"),), {}, TypeError, "XCOUNT must be a whole number"),
    (((True, 10),), {}, TypeError, "XCOUNT must be a whole number"),
    ((), {"threads": 257}, ValueError, "threads must be from 0 to 256"),
    ((), {"threads": -1}, ValueError, "threads"),
    ((), {"tol": 0}, ValueError, "tol must be a positive number"),
    ((), {"tol": -1e-3}, ValueError, "tol"),
    ((), {"tol": nan}, ValueError, "tol"),
    ((), {"tol": "1e-3"}, TypeError, "tol must be a number"),
    ((), {"tol": 1e-3, "abs_tol": -1.0}, ValueError, "abs_tol must be a non-negative number"),
    ((), {"tol": 1e-3, "max_nodes": 0}, ValueError, "max_nodes must be from 1"),
    ((), {"abs_tol": 1e-3}, ValueError, "abs_tol, max_nodes and precision=.double. go with tol"),
    ((), {"max_nodes": 1000}, ValueError, "abs_tol, max_nodes and precision=.double. go with tol"),
    ((), {"rule": "simpson"}, ValueError, "rule must be 'trapezoid', 'cc' .*, 'adaptive' or None"),
    ((), {"rule": 1}, ValueError, "rule"),
    ((), {"rule": "adaptive"}, ValueError, "rule='adaptive' .* goes with tol"),
    ((), {"max_seconds": 1}, ValueError, "max_seconds goes with prove=True"),
    ((), {"prove": 1}, TypeError, "prove must be True or False, not int"),
    (((10, 10),), {"prove": True}, ValueError, "counts, rule, max_nodes and precision do not go with prove"),
    ((), {"prove": True, "rule": "cc"}, ValueError, "counts, rule, max_nodes and precision do not go"),
    ((), {"prove": True, "max_nodes": 10}, ValueError, "counts, rule, max_nodes and precision do not go"),
    ((), {"prove": True, "max_seconds": 0}, ValueError, "max_seconds must be a positive number"),
    ((), {"prove": True, "tol": 0}, ValueError, "tol must be a positive number"),
    ((), {"progress": 5}, TypeError, "progress must be callable"),
    ((), {"tol": 1e-8, "precision": "single"}, ValueError,
     "precision must be 'extended' .80 bits. or 'double', not 'single'"),
    ((), {"tol": 1e-8, "precision": 64}, ValueError, "precision must be"),
    ((), {"precision": "double"}, ValueError, "precision=.double. go with tol"),
    ((), {"prove": True, "precision": "double"}, ValueError, "precision do not go with prove"),
])
def test_bad_arguments(arguments, keywords, error, text):
    with pytest.raises(error, match=text):
        quadint.integrate("x", SQUARE, *arguments, **keywords)


@pytest.mark.parametrize("corners,error,text", [
    ([(1, 1), (1, -1), (-1, -1)], ValueError, "corners .* must hold 4 items, not 3"),
    ([1, 1, 1, -1, -1, -1, -1, 1], ValueError, "corners .* must hold 4 items, not 8"),
    ([1, 1, 1, -1], TypeError, "corner P1 .* must be a sequence, not int"),
    ([(1, 1, 0), (1, -1), (-1, -1), (-1, 1)], ValueError, "corner P1 .* must hold 2 items"),
    ([(1, 1), (1, nan), (-1, -1), (-1, 1)], ValueError, "P2's y must be finite, not nan"),
    ([(1, 1), (1, -1), (-inf, -1), (-1, 1)], ValueError, "P3's x must be finite"),
    ([(1, 1), (1, -1), (-1, -1), (-1, 10 ** 400)], ValueError, "P4's y is beyond the range"),
    ([(1, 1), (1, -1), (-1, -1), ("-1", "abc")], ValueError,
     "P4's y: 'abc' is not a valid floating point value."),
    ([(1, 1), (1, -1), (-1, -1), ("-1", "1e5000")], ValueError, "P4's y: '1e5000' is not a valid"),
    ([(1, 1), (1, -1), (-1, -1), (None, 1)], TypeError, "P4's x must be a number, not NoneType"),
    ("1111", TypeError, "corners .* must be a sequence, not str"),
    (None, TypeError, "corners"),
])
def test_bad_corners(corners, error, text):
    with pytest.raises(error, match=text):
        quadint.integrate("x", corners)


def test_bad_corners_in_a_numpy_array():
    np = pytest.importorskip("numpy")
    with pytest.raises(ValueError, match="corners .* must hold 4 items, not 2"):
        quadint.integrate("x", np.zeros((2, 4)))
    with pytest.raises(ValueError, match="P1's x must be finite"):
        quadint.integrate("x", np.full((4, 2), np.nan))


def test_formula_of_the_wrong_type():
    with pytest.raises(TypeError, match="formula must be a str or a quadint.Formula"):
        quadint.integrate(b"x", SQUARE)


@pytest.mark.parametrize("error", [
    quadint.SyntaxError("Błąd w wyrażeniu funkcji: Nieznany symbol. Lokalizacja: 2 znak. ", "xz", 2),
    quadint.FloatingPointError("Floating point division by zero.", (0.0, 1.0)),
    quadint.RegionError("The corners are not in order around B: its sides P1P2 and P3P4 cross."),
])
def test_errors_survive_pickling(error):
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is type(error) and str(copy) == str(error)
    assert getattr(copy, "position", None) == getattr(error, "position", None)
    assert getattr(copy, "point", None) == getattr(error, "point", None)
