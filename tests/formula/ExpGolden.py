#!/usr/bin/env python3
"""Prints the rows of tests/formula/ExpGolden.h: EXP's bits computed with mpmath.

EXP is 2^(a log2 e) split at the nearest integer n (ties to even) of the product
t = a * log2 e, both rounded to the extended format; 2^(t - n) is rounded to 64 bits
and scaled by 2^n (rounded again only where the result is denormal). The library's
2^x is not always correctly rounded (up to about 0.8 ulp off), so the rows keep to
points where any 2^x good to 0.85 ulp gives these bits: the exact 2^(t - n) lies within
0.15 ulp of an extended value, or, for a denormal result, so near one of its values
that 0.85 ulp more cannot change the rounding. Needs python3-mpmath.
"""
from mpmath import mp, mpf, floor, log

mp.prec = 400  # far beyond the 64 bits compared

MIN_EXPONENT = -16382  # of normal extended values
TINY = -16445  # the exponent of the smallest denormal


def exponent_of(x):
    e = int(floor(mp.log(x, 2)))
    while mpf(2) ** e > x:
        e -= 1
    while mpf(2) ** (e + 1) <= x:
        e += 1
    return e


def to_extended(x):
    """x rounded to the nearest extended value, ties to even, denormals included."""
    if x == 0:
        return mpf(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    unit = mpf(2) ** max(exponent_of(x) - 63, TINY)
    m = x / unit
    whole = int(floor(m))
    rest = m - whole
    if rest > 0.5 or (rest == 0.5 and whole % 2 == 1):
        whole += 1
    return sign * whole * unit


def bits(v):
    """(sign and exponent field, mantissa) of an extended value."""
    if v == 0:
        return 0, 0
    sign = 0x8000 if v < 0 else 0
    v = abs(v)
    e = exponent_of(v)
    if e < MIN_EXPONENT:
        return sign, int(v / mpf(2) ** (MIN_EXPONENT - 63))
    return sign | (e + 16383), int(v / mpf(2) ** (e - 63))


def nearest_even(t):
    f = floor(t)
    rest = t - f
    n = int(f)
    return n + 1 if rest > 0.5 or (rest == 0.5 and n % 2 == 1) else n


def hexfloat(text):
    """A C hexadecimal floating literal such as 0x1.8p-3, exactly."""
    mantissa, exponent = text[2:].split("p")
    whole, fraction = mantissa.split(".")
    digits = int(whole + fraction, 16)
    return mpf(digits) * mpf(2) ** (int(exponent) - 4 * len(fraction))


LOG2E = to_extended(1 / log(2))

# Inputs as the C++ literals of the table, with their values.
INPUTS = [
    ("0", mpf(0)),
    ("1", mpf(1)),
    ("0x1.62e42fefa39ef356p-2L", hexfloat("0x1.62e42fefa39ef356p-2")),  # ln 2 / 2: t is 1/2
    ("0.693359375", mpf("0.693359375")),
    ("0x1.79ca10c9242235d6p-67L", hexfloat("0x1.79ca10c9242235d6p-67")),  # about 1e-20
    ("-100", mpf(-100)),
    ("700", mpf(700)),
    ("5000", mpf(5000)),
    ("-5000", mpf(-5000)),
    ("11000", mpf(11000)),
    # |t| of 16000 and more: the slow path.
    ("11090.5", mpf("11090.5")),
    ("11356", mpf(11356)),
    ("11356.5", mpf("11356.5")),
    ("-11300", mpf(-11300)),
    ("-11356", mpf(-11356)),  # denormal from here on
    ("-11360", mpf(-11360)),
    ("-11390", mpf(-11390)),
    ("-11399", mpf(-11399)),  # the smallest denormal
    ("-11400", mpf(-11400)),  # below half of it: 0
]

for text, a in INPUTS:
    assert to_extended(a) == a, text
    t = to_extended(a * LOG2E)
    n = nearest_even(t)
    exact = mpf(2) ** (t - n)
    result = to_extended(to_extended(exact) * mpf(2) ** n)
    # The library's 2^(t - n), within 0.85 ulp of exact, gives this result too.
    ulp = mpf(2) ** (exponent_of(exact) + n - 63)
    unit = mpf(2) ** max(exponent_of(exact) + n - 63, TINY)  # of the result
    off = abs(exact * mpf(2) ** n - result)
    if unit == ulp:
        assert off < 0.15 * ulp, text
    else:
        assert off + 0.85 * ulp < unit / 2, text
    exponent, mantissa = bits(result)
    print("    {%s, 0x%04X, 0x%016X}," % (text, exponent, mantissa))
