"""The double integral of a formula f(x, y) over a plane quadrilateral B.

quadint's engine in-process: the formula in quadint's own language is compiled once,
and the integral is the composite trapezoidal rule on an XCOUNT x YCOUNT grid over the
square [-1, 1]^2 carried onto B by the bilinear (four-corner) mapping, computed in
80-bit extended precision on every core. The value is the one quadint-cli and the
window give for the same input, to the bit.

    >>> import quadint
    >>> r = quadint.integrate("x*x", [(1, 1), (1, -1), (-1, -1), (-1, 1)])
    >>> r.value
    1.36
    >>> quadint.integrate("exp(-x*x-y*y)", [(0, 0), (2, 0), (2, 1), (0, 1)],
    ...                   tol=1e-10, rule="cc").converged
    True
    >>> quadint.integrate("exp(-x*x-y*y)", [(0, 0), (2, 0), (2, 1), (0, 1)],
    ...                   tol=1e-10, rule="adaptive").converged
    True
    >>> r = quadint.integrate("x*x*y+1", [(1, 1), (1, -1), (-1, -1), (-1, 1)], prove=True)
    >>> r.proven, r.lower_text, r.upper_text
    (True, '3.99999999999999999869', '4.00000000000000000131')
    >>> f = quadint.compile("sin(x)*y")
    >>> f(0.5, 2.0)
    0.958851077208406

The formula language: X and Y (any case), PI, numbers such as 2 or 3.25 (with ".",
no exponent), + - * /, a leading "-" at the start or after "(", and the functions
LN ABS COS SIN EXP SQRT ARCTG with their argument in parentheses.

The corners are four (x, y) points in order around B, clockwise or counter-clockwise,
from any of them: a list of pairs or a 4 x 2 array. A non-convex B is split into two
triangles at its reflex corner; corners out of order raise RegionError.

prove=True encloses the exact integral in [lower, upper], proven by ball arithmetic
(with the Arb library: proof_available() says whether this build has it), the corners
and the formula's numbers taken exactly.

Errors: SyntaxError (the compiler's Polish message, with the position), RegionError,
FloatingPointError (the formula's arithmetic), NoIntegralError (a proof found that the
integral may not exist), all subclasses of quadint.Error and of
the builtin exception of the same kind; ValueError and TypeError for bad arguments.
Ctrl-C (KeyboardInterrupt) stops a long integration.
"""

from ._errors import Error, FloatingPointError, NoIntegralError, RegionError, SyntaxError
from ._quadint import Formula, Result, compile, integrate, proof_available

__all__ = [
    "integrate",
    "compile",
    "proof_available",
    "Formula",
    "Result",
    "Error",
    "SyntaxError",
    "RegionError",
    "FloatingPointError",
    "NoIntegralError",
]
