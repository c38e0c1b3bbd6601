import builtins
from collections.abc import Callable, Sequence
from fractions import Fraction
from typing import Literal, SupportsFloat, overload

import numpy as np
import numpy.typing as npt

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

# A coordinate: a number, or a str read as quadint-cli reads it (to the nearest 80-bit value).
_Coordinate = SupportsFloat | str
_Corners = Sequence[Sequence[_Coordinate]] | npt.ArrayLike
_Counts = tuple[int, int] | Sequence[int]
_Rule = Literal["trapezoid", "cc", "clenshaw-curtis", "adaptive"]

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

class NoIntegralError(Error, ArithmeticError):
    """A proof found f undefined on part of B or maybe unbounded inside it."""

class Result:
    """What an integration found (the fields of quadint-cli's --json), or a proof (those
    of --prove --json)."""

    @property
    def value(self) -> float | None: ...
    @property
    def exact(self) -> Fraction | None: ...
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
    def regime(self) -> Literal["smooth", "not smooth or not resolved", "none"] | None: ...
    @property
    def region(self) -> Literal["convex", "degenerate", "non-convex"]: ...
    @property
    def rule(self) -> Literal["trapezoid", "cc", "adaptive"] | None: ...
    @property
    def counts(self) -> tuple[int, int] | None: ...
    @property
    def nodes(self) -> int | None: ...
    @property
    def cells(self) -> int | None: ...
    @property
    def resolution(self) -> dict[str, bool | int | str | None] | None: ...
    @property
    def warning(self) -> str | None: ...
    @property
    def converged(self) -> bool | None: ...
    @property
    def stop(
        self,
    ) -> Literal[
        "reached",
        "budget",
        "rounding floor",
        "largest grid",
        "may not exist",
        "smallest cells",
        "largest partition",
    ] | None: ...
    @property
    def reason(self) -> str | None: ...
    # A proof's fields (None for the other runs).
    @property
    def lower(self) -> float | None: ...
    @property
    def upper(self) -> float | None: ...
    @property
    def lower_text(self) -> str | None: ...
    @property
    def upper_text(self) -> str | None: ...
    @property
    def midpoint_text(self) -> str | None: ...
    @property
    def radius_text(self) -> str | None: ...
    @property
    def proven(self) -> bool | None: ...
    @property
    def evaluated(self) -> int | None: ...
    @property
    def precision(self) -> int | None: ...
    @property
    def seconds(self) -> float | None: ...
    @property
    def tolerance(self) -> float | None: ...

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
        rule: _Rule | None = None,
        max_nodes: int | None = None,
        abs_tol: float | None = None,
        prove: bool = False,
        max_seconds: float | None = None,
        progress: Callable[[float], object] | None = None,
        precision: Literal["extended", "double"] = "extended",
    ) -> Result: ...

def compile(formula: str) -> Formula: ...
def proof_available() -> bool: ...
def integrate(
    formula: str | Formula,
    corners: _Corners,
    counts: _Counts | None = None,
    *,
    threads: int = 0,
    tol: float | None = None,
    rule: _Rule | None = None,
    max_nodes: int | None = None,
    abs_tol: float | None = None,
    prove: bool = False,
    max_seconds: float | None = None,
    progress: Callable[[float], object] | None = None,
    precision: Literal["extended", "double"] = "extended",
) -> Result: ...
