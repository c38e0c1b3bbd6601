#!/usr/bin/python3
"""Reference values of the test set (cases.py) to 30 digits, computed without quadint:
B is clipped in physical coordinates at the lines where f is not smooth into convex
pieces, each piece is cut into triangles, and mpmath integrates each triangle (Gauss-
Legendre in collapsed coordinates). Each value is computed twice, with the triangles
fanned from two different corners, and kept only when both agree to 28 digits.

Writes references.tsv beside this script: case name, value.
"""

import os
import sys
from concurrent.futures import ProcessPoolExecutor

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as cs  # noqa: E402

DPS = 34


def clip(poly, a, b, c):
    """The part of the convex polygon where a x + b y <= c."""
    out = []
    n = len(poly)
    for k in range(n):
        p, q = poly[k], poly[(k + 1) % n]
        fp = a * p[0] + b * p[1] - c
        fq = a * q[0] + b * q[1] - c
        if fp <= 0:
            out.append(p)
        if (fp < 0 < fq) or (fq < 0 < fp):
            t = fp / (fp - fq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    return out


def pieces(case):
    poly = [(mp.mpf(repr(x)), mp.mpf(repr(y))) for x, y in case.region]
    parts = [poly]
    for (a, b, c), keep_inside in case.cuts():
        c = mp.mpf(c)
        nxt = []
        for part in parts:
            inside = clip(part, a, b, c)
            if len(inside) >= 3:
                nxt.append(inside)
            if not keep_inside:
                outside = clip(part, -a, -b, -c)
                if len(outside) >= 3:
                    nxt.append(outside)
        parts = nxt
    return parts


def triangle_integral(f, A, B, C):
    ux, uy = B[0] - A[0], B[1] - A[1]
    vx, vy = C[0] - A[0], C[1] - A[1]
    det = abs(ux * vy - uy * vx)

    def g(s, t):
        w = t * (1 - s)
        return f(A[0] + s * ux + w * vx, A[1] + s * uy + w * vy) * (1 - s)

    return det * mp.quad(g, [0, 1], [0, 1], method="gauss-legendre")


def integral(case, start):
    f = case.integrand(mp)
    total = mp.mpf(0)
    for part in pieces(case):
        n = len(part)
        k0 = start % n
        for k in range(1, n - 1):
            total += triangle_integral(f, part[k0], part[(k0 + k) % n], part[(k0 + k + 1) % n])
    return total


def reference(case):
    mp.mp.dps = DPS
    a = integral(case, 0)
    b = integral(case, 1)
    agree = abs(a - b) <= mp.mpf(10) ** -28 * max(abs(a), mp.mpf(10) ** -10)
    return case.name, mp.nstr(a, 32), agree, mp.nstr(abs(a - b), 3)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "references.tsv")
    cases = cs.all_cases()
    bad = []
    with ProcessPoolExecutor(max_workers=1) as pool, open(out, "w") as f:
        f.write("# case\tvalue (30 digits, mpmath, independent of quadint)\n")
        for name, value, agree, diff in pool.map(reference, cases):
            print(name, value, "ok" if agree else f"DISAGREE {diff}", flush=True)
            if not agree:
                bad.append(name)
            f.write(f"{name}\t{value}\n")
    if bad:
        sys.exit(f"references that two triangulations do not confirm: {bad}")


if __name__ == "__main__":
    main()
