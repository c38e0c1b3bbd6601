"""Values against references made without quadint: exact rationals and mpmath at 40
digits. Each result must lie within the error it claims."""

from fractions import Fraction

import mpmath
import pytest

import quadint
from conftest import DART, SQUARE

mpmath.mp.dps = 40
RECTANGLE = [(0, 0), (2, 0), (2, 1), (0, 1)]
GAUSSIAN = (mpmath.sqrt(mpmath.pi) / 2) ** 2 * mpmath.erf(2) * mpmath.erf(1)


def within(result, reference, bound):
    return abs(result.exact - Fraction(str(reference))) <= Fraction(bound)


def test_trapezoid_rule_of_a_quadratic_is_exact():
    # The composite trapezoid rule for x^2 on [-1, 1] with h = 1/5: 2/3 + 2 h^2 / 6 = 17/25,
    # times the 2 of the y-direction.
    r = quadint.integrate("x*x", SQUARE)
    assert abs(r.exact - Fraction(34, 25)) < Fraction(1, 10 ** 17)
    assert r.value == 1.36 and r.error >= abs(r.exact - Fraction(4, 3))


def test_area_of_a_non_convex_region():
    # The dart's area is 3/2; the mapping of each triangle is linear in each variable.
    r = quadint.integrate("1", DART, (7, 9))
    assert r.region == "non-convex"
    assert abs(r.exact - Fraction(3, 2)) < Fraction(1, 10 ** 17)


@pytest.mark.parametrize("rule", ["trapezoid", "cc"])
@pytest.mark.parametrize("tol", [1e-10, 1e-13])
def test_tolerance_is_met_truly(rule, tol):
    r = quadint.integrate("exp(-x*x-y*y)", RECTANGLE, tol=tol, rule=rule)
    assert r.converged and r.stop == "reached"
    assert within(r, GAUSSIAN, r.error) and r.error <= tol * abs(float(GAUSSIAN))


def test_extrapolated_value_within_its_estimate():
    r = quadint.integrate("exp(-x*x-y*y)", RECTANGLE, (64, 64))
    assert r.regime == "smooth"
    assert abs(Fraction(r.extrapolated) - Fraction(str(GAUSSIAN))) <= Fraction(
        r.extrapolated_estimate) + Fraction(r.extrapolated) * Fraction(1, 2 ** 53)
    assert within(r, GAUSSIAN, r.estimate)


def test_budget_too_small_is_not_claimed():
    # A steep root along the cells is halved across alone and reached; an oblique one
    # the budget cannot resolve to 1e-12: not converged, and the estimate still bounds
    # the error. The oblique reference from the density of s = x + y on the square,
    # 2 - |s| on [-2, 2].
    along = mpmath.quad(lambda x: mpmath.sqrt(abs(x - mpmath.mpf("0.3"))), [-1, 0.3, 1]) * 2
    r = quadint.integrate("sqrt(abs(x-0.3))", SQUARE, tol=1e-12, max_nodes=100_000)
    assert r.converged and within(r, along, float(1e-12 * along))
    oblique = mpmath.quad(lambda s: (2 - abs(s)) * mpmath.sqrt(abs(s - mpmath.mpf("0.3"))),
                          [-2, 0, 0.3, 2])
    r = quadint.integrate("sqrt(abs(x+y-0.3))", SQUARE, tol=1e-12, max_nodes=100_000)
    assert r.converged is False and r.stop == "budget"
    assert within(r, oblique, r.error)
