"""quadint.compile: the formula evaluated at points, in 80-bit extended precision,
against mpmath at 40 digits; numbers and numpy arrays."""

import math
import threading

import mpmath
import pytest

import quadint
from conftest import SQUARE

mpmath.mp.dps = 40

# (formula, the same function for mpmath, points)
VALUES = [
    ("sin(x)*y", lambda x, y: mpmath.sin(x) * y, [(0.5, 2.0), (-3.0, 0.1)]),
    ("SQRT(X*X+Y*Y)/(1+ABS(X-Y))*LN(2+X*X)",
     lambda x, y: mpmath.sqrt(x * x + y * y) / (1 + abs(x - y)) * mpmath.log(2 + x * x),
     [(0.1, -0.2), (2.3, 0.1), (-7.5, 3.25)]),
    ("arctg(x/y)-pi/4+exp(-x*y)", lambda x, y: mpmath.atan(x / y) - mpmath.pi / 4 + mpmath.exp(-x * y),
     [(1.0, 1.0), (0.3, -2.0)]),
    ("-(x-1)*(x+1)/3.25", lambda x, y: -(x - 1) * (x + 1) / mpmath.mpf("3.25"), [(0.75, 0.0)]),
]


@pytest.mark.parametrize("formula,reference,points", VALUES, ids=[v[0] for v in VALUES])
def test_values_against_mpmath(formula, reference, points):
    f = quadint.compile(formula)
    for x, y in points:
        exact = reference(mpmath.mpf(x), mpmath.mpf(y))
        # 80-bit evaluation rounded to a float: within a unit in the last place.
        assert abs(f(x, y) - float(exact)) <= math.ulp(float(exact)), (x, y)


def test_eighty_bits_show_where_floats_would_not():
    # (1 + 2^-60) - 1 is 2^-60 in extended precision, 0 in double.
    assert quadint.compile("(x+y)-x")(1.0, 2.0 ** -60) == 2.0 ** -60
    # e^1000 overflows a float, not the extended range: inf, as numpy's casts give.
    assert quadint.compile("exp(x)")(1000, 0) == math.inf


def test_numbers_of_any_kind():
    np = pytest.importorskip("numpy")
    f = quadint.compile("x*10+y")
    assert f(1, 2) == f(1.0, 2.0) == f(np.float32(1), np.int64(2)) == 12.0
    assert isinstance(f(np.float64(1), 2), float)


def test_arrays_broadcast_like_numpy():
    np = pytest.importorskip("numpy")
    f = quadint.compile("x*8+y")
    x = np.linspace(0, 1, 5)
    y = np.array([[1.0], [2.0], [3.0]])
    out = f(x, y)
    assert out.shape == (3, 5) and out.dtype == np.float64
    np.testing.assert_array_equal(out, x * 8 + y)
    np.testing.assert_array_equal(f([1, 2], 3), [11.0, 19.0])
    np.testing.assert_array_equal(f(x[::2], 0.5), x[::2] * 8 + 0.5)  # a strided view
    assert f(np.array(2.0), np.array(1.0)) == 17.0
    assert f(np.zeros((0, 4)), 1.0).shape == (0, 4)
    with pytest.raises(ValueError, match=r"shapes \(3,\) and \(4,\) do not broadcast"):
        f(np.zeros(3), np.zeros(4))


SHAPES = [((5,), (3, 1)), ((2, 1, 4), (3, 1)), ((1,), (0,)), ((2, 0), (1, 1)), ((), (4,)),
          ((3, 4), (3, 4)), ((1, 1, 1), ())]


@pytest.mark.parametrize("xshape,yshape", SHAPES, ids=[f"{a}x{b}" for a, b in SHAPES])
def test_broadcast_shapes(xshape, yshape):
    np = pytest.importorskip("numpy")
    rng = np.random.default_rng(7)
    # Whole numbers: exact in either precision, so any difference is a misplaced element.
    x, y = rng.integers(-999, 999, size=xshape), rng.integers(-999, 999, size=yshape)
    f = quadint.compile("x*1000+y")
    np.testing.assert_array_equal(np.asarray(f(x, y)), x * 1000 + y)
    fortran = np.asfortranarray(rng.integers(-999, 999, size=(3, 4)))  # not C-ordered
    np.testing.assert_array_equal(f(fortran, fortran[:, ::-1]), fortran * 1000 + fortran[:, ::-1])


def test_text_is_not_a_number():
    f = quadint.compile("x")
    with pytest.raises(TypeError, match="not text"):
        f("1", 2)


def test_a_fault_names_its_point():
    np = pytest.importorskip("numpy")
    f = quadint.compile("1/(x-y)")
    with pytest.raises(quadint.FloatingPointError, match=r"^Floating point division by zero\.$") as info:
        f(np.array([3.0, 2.0, 1.0, 0.0]), np.array([0.0, 0.0, 1.0, 0.0]))
    assert info.value.point == (1.0, 1.0)
    with pytest.raises(quadint.FloatingPointError) as info:
        quadint.compile("ln(x)")(-1.5, 4)
    assert str(info.value) == "Invalid floating point operation." and info.value.point == (-1.5, 4.0)
    # The tree is whole again after the fault.
    assert f(3.0, 1.0) == 0.5


def test_one_formula_from_many_threads():
    f = quadint.compile("exp(-x*x-y*y)*cos(x*y)")
    expected = f.integrate(SQUARE, (200, 200), threads=1).exact
    results, errors = [], []

    def work():
        try:
            for _ in range(3):
                results.append(f.integrate(SQUARE, (200, 200), threads=1).exact)
                assert f(0.5, 0.25) == quadint.compile("exp(-x*x-y*y)*cos(x*y)")(0.5, 0.25)
        except BaseException as e:  # noqa: B902 - reported below
            errors.append(e)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors and results == [expected] * 12


def test_formula_used_from_its_own_progress_callback():
    f = quadint.compile("sin(x)*cos(y)")

    class Enough(Exception):
        pass

    def progress(fraction):
        if fraction < 1:  # during the run, not at its end
            with pytest.raises(RuntimeError, match="in use by an integration on this thread"):
                f(1.0, 2.0)
            raise Enough

    with pytest.raises(Enough):
        f.integrate(SQUARE, (100_000, 100_000), threads=1, progress=progress)
    assert f(0.0, 0.0) == 0.0


def test_formula_attributes():
    f = quadint.compile("sin(x) * y")
    assert f.text == "sin(x) * y"
    assert repr(f) == "quadint.Formula('sin(x) * y')"
    assert isinstance(f, quadint.Formula) and quadint.Formula("x").text == "x"
