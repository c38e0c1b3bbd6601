"""Shared helpers: quadint-cli, the reference the module's results are held to."""

import json
import os
import subprocess
from decimal import Decimal
from fractions import Fraction

import pytest

import quadint

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SQUARE = [(1, 1), (1, -1), (-1, -1), (-1, 1)]
# A non-convex B, split at its reflex corner P4.
DART = [(0, 0), (2, 1), (0, 2), (0.5, 1)]


def cli_path():
    path = os.environ.get("QUADINT_CLI", os.path.join(ROOT, "build", "cli", "quadint-cli"))
    if not os.access(path, os.X_OK):
        pytest.skip(f"no quadint-cli at {path}")
    return path


def coordinate_text(c):
    """c as quadint-cli must read it to get the module's corner: a str as it is, a float
    by its exact decimal expansion (the console reads decimals to the nearest 80-bit
    value, which is the float itself only when it is written out in full)."""
    return c if isinstance(c, str) else format(Decimal(float(c)), "f")


def run_cli(formula, corners=None, counts=None, *options):
    args = [cli_path()]
    if corners is not None:
        args += ["--points"] + [coordinate_text(c) for p in corners for c in p]
    if counts is not None:
        args += ["--counts", str(counts[0]), str(counts[1])]
    args += [*options, "--", formula]
    return subprocess.run(args, capture_output=True, text=True,
                          env={**os.environ, "LC_ALL": "C.UTF-8"}, timeout=300)


def cli_json(formula, corners=None, counts=None, *options):
    """quadint-cli's --json, its numbers kept as the text it printed."""
    p = run_cli(formula, corners, counts, "--json", *options)
    assert p.returncode in (0, 3), p.stderr
    return json.loads(p.stdout, parse_float=str)


def cli_error(formula, corners=None, counts=None, *options):
    """The one line quadint-cli prints on standard error for a failed calculation."""
    p = run_cli(formula, corners, counts, *options)
    assert p.returncode == 1, (p.stdout, p.stderr)
    return p.stderr.rstrip("\n")


def same_80_bits(exact, printed):
    """Whether the exact value of an 80-bit number is the one quadint-cli printed with
    21 significant digits: those lie within a tenth of a unit in the last place of the
    number, any other 80-bit number a whole unit away."""
    printed = Fraction(printed)
    if exact == 0 or printed == 0:
        return exact == printed
    magnitude = abs(Fraction(exact))
    e = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    if Fraction(2) ** e > magnitude:
        e -= 1  # now 2^e <= |exact| < 2^(e+1)
    return abs(exact - printed) < Fraction(2) ** (e - 63) / 2


def same_float(ours, printed):
    """A float the module gave against the 21 digits quadint-cli printed for the same
    80-bit number: within a unit in the last place (both round it once, from
    different sides of the decimal)."""
    if printed is None:
        return ours is None
    import math
    return ours is not None and abs(ours - float(printed)) <= math.ulp(float(printed))
