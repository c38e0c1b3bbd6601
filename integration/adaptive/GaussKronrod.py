#!/usr/bin/env python3
"""Prints the Gauss-Kronrod table of integration/adaptive/GaussKronrod.h, derived
from scratch with mpmath.

The n Gauss nodes are the roots of the Legendre polynomial P_n. The Kronrod extension
adds the n + 1 roots of the Stieltjes polynomial E_{n+1}, the monic polynomial of
degree n + 1 orthogonal to every polynomial of degree n or less with the sign-changing
weight P_n(x) on [-1, 1]; its roots are real, inside (-1, 1) and interlace with the
Gauss nodes. The weights of both rules solve the moment equations on their nodes (the
rule integrates 1, x, ..., x^(nodes - 1) exactly). The script checks the degrees
claimed: Gauss 2n - 1, Kronrod 3n + 1 (3n + 2 for odd n). Needs python3-mpmath.

    /usr/bin/python3 integration/adaptive/GaussKronrod.py [n]    # n = 10 by default
"""
import sys

from mpmath import mp, mpf, legendre, findroot, matrix, lu_solve

mp.dps = 60
DIGITS = 36  # printed; the extended format needs 21


def moment(k):
    """The integral of x^k over [-1, 1]."""
    return mpf(0) if k % 2 else mpf(2) / (k + 1)


def gauss_nodes(n):
    """The eigenvalues of the Jacobi matrix of the Legendre recurrence (Golub-Welsch),
    each polished by Newton's method on P_n."""
    jacobi = matrix(n, n)
    for k in range(1, n):
        jacobi[k, k - 1] = jacobi[k - 1, k] = k / mp.sqrt(4 * k * k - 1)
    eigenvalues = mp.eigsy(jacobi, eigvals_only=True)
    return sorted(findroot(lambda x: legendre(n, x), eigenvalues[k]) for k in range(n))


def stieltjes_roots(n, gauss):
    # E(x) = x^(n+1) + sum c_j x^j over the j of n + 1's parity; the conditions
    # integral P_n E x^k = 0 for odd k (P_n E is odd, so for even k they hold by
    # symmetry). The integrals are exact with a Gauss rule of 2n + 2 points (degree 4n + 3).
    big = gauss_nodes(2 * n + 2)
    big_w = weights_for(big)
    js = [j for j in range(n + 1) if (n + 1 - j) % 2 == 0]
    ks = [k for k in range(n + 1) if (k + 1) % 2 == 0][: len(js)]

    def inner(power, k):
        return sum(w * legendre(n, x) * x ** (power + k) for x, w in zip(big, big_w))

    a = matrix(len(ks), len(js))
    b = matrix(len(ks), 1)
    for r, k in enumerate(ks):
        for c, j in enumerate(js):
            a[r, c] = inner(j, k)
        b[r] = -inner(n + 1, k)
    coef = lu_solve(a, b)

    def e(x):
        return x ** (n + 1) + sum(coef[c] * x ** j for c, j in enumerate(js))

    # One root in each gap between consecutive Gauss nodes and one beyond each end.
    edges = [mpf(-1)] + list(gauss) + [mpf(1)]
    roots = []
    for lo, hi in zip(edges, edges[1:]):
        roots.append(findroot(e, (lo, hi), solver="anderson"))
    return sorted(roots)


def weights_for(nodes):
    m = len(nodes)
    a = matrix(m, m)
    b = matrix(m, 1)
    for k in range(m):
        for i, x in enumerate(nodes):
            a[k, i] = legendre(k, x)
        b[k] = mpf(2) if k == 0 else mpf(0)
    return list(lu_solve(a, b))


def degree(nodes, weights):
    k = 0
    while abs(sum(w * x ** k for x, w in zip(nodes, weights)) - moment(k)) < mpf(10) ** -50:
        k += 1
    return k - 1


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    gauss = gauss_nodes(n)
    gauss_w = weights_for(gauss)
    kronrod = sorted(gauss + stieltjes_roots(n, gauss))
    kronrod_w = weights_for(kronrod)
    assert degree(gauss, gauss_w) == 2 * n - 1
    assert degree(kronrod, kronrod_w) == (3 * n + 2 if n % 2 else 3 * n + 1)
    assert all(w > 0 for w in kronrod_w)
    gauss_set = {mp.nstr(x, 40) for x in gauss}
    print(f"// {2 * n + 1} Kronrod nodes x >= 0 (the Gauss nodes among them), descending:")
    print("// node, Kronrod weight, Gauss weight (0: not a Gauss node)")
    for x, w in sorted(zip(kronrod, kronrod_w), reverse=True):
        if x < -mpf(10) ** -50:
            continue
        if abs(x) < mpf(10) ** -50:
            x = mpf(0)
        g = next((gw for gx, gw in zip(gauss, gauss_w) if abs(gx - x) < mpf(10) ** -40), mpf(0))
        print(f"    {{{mp.nstr(x, DIGITS)}L, {mp.nstr(w, DIGITS)}L, {mp.nstr(g, DIGITS)}L}},")
    print(f"// degrees: Gauss {degree(gauss, gauss_w)}, Kronrod {degree(kronrod, kronrod_w)}")


if __name__ == "__main__":
    main()
