import builtins
from collections.abc import Callable, Sequence
from fractions import Fraction
from typing import Literal, SupportsFloat, overload

import numpy as np
import numpy.typing as npt

__all__ = [
    "integrate",
    "compile",
    "Formula",
    "Result",
    "Error",
    "SyntaxError",
    "RegionError",
    "FloatingPointError",
]

# A coordinate: a number, or a str read as quadint-cli reads it (to the nearest 80-bit value).
_Coordinate = SupportsFloat | str
_Corners = Sequence[Sequence[_Coordinate]] | npt.ArrayLike
_Counts = tuple[int, int] | Sequence[int]
_Rule = Literal["trapezoid", "cc", "clenshaw-curtis"]

class Error(Exception):
    """Base class of quadint's own errors."""

class SyntaxError(Error, builtins.SyntaxError):
    """The formula does not compile; msg is the compiler's Polish message."""

    position: int | None
    def __init__(
        self, message: str, formula: str | None = ..., position: int | None = ...
    ) -> None: ...

class RegionError(Error, ValueError):
    """The corners are not in order around B."""

class FloatingPointError(Error, builtins.FloatingPointError):
    """The formula's arithmetic failed (invalid operation, division by zero, overflow)."""

    point: tuple[float, float] | None
    def __init__(self, message: str, point: tuple[float, float] | None = ...) -> None: ...

class Result:
    """What an integration found (the fields of quadint-cli's --json)."""

    @property
    def value(self) -> float: ...
    @property
    def exact(self) -> Fraction: ...
    @property
    def error(self) -> float | None: ...
    @property
    def trapezoid(self) -> float | None: ...
    @property
    def estimate(self) -> float | None: ...
    @property
    def extrapolated(self) -> float | None: ...
    @property
    def extrapolated_estimate(self) -> float | None: ...
    @property
    def regime(self) -> Literal["smooth", "not smooth or not resolved", "none"]: ...
    @property
    def region(self) -> Literal["convex", "degenerate", "non-convex"]: ...
    @property
    def rule(self) -> Literal["trapezoid", "cc"]: ...
    @property
    def counts(self) -> tuple[int, int]: ...
    @property
    def nodes(self) -> int: ...
    @property
    def converged(self) -> bool | None: ...
    @property
    def stop(self) -> Literal["reached", "budget", "rounding floor", "largest grid", "may not exist"] | None: ...

class Formula:
    """A formula compiled once, for integrals and values."""

    def __init__(self, formula: str) -> None: ...
    @property
    def text(self) -> str: ...
    @overload
    def __call__(self, x: SupportsFloat, y: SupportsFloat) -> float: ...
    @overload
    def __call__(self, x: npt.ArrayLike, y: npt.ArrayLike) -> npt.NDArray[np.float64] | float: ...
    def integrate(
        self,
        corners: _Corners,
        counts: _Counts | None = None,
        *,
        threads: int = 0,
        tol: float | None = None,
        rule: _Rule = "trapezoid",
        max_nodes: int | None = None,
        abs_tol: float | None = None,
        progress: Callable[[float], object] | None = None,
    ) -> Result: ...

def compile(formula: str) -> Formula: ...
def integrate(
    formula: str | Formula,
    corners: _Corners,
    counts: _Counts | None = None,
    *,
    threads: int = 0,
    tol: float | None = None,
    rule: _Rule = "trapezoid",
    max_nodes: int | None = None,
    abs_tol: float | None = None,
    progress: Callable[[float], object] | None = None,
) -> Result: ...
