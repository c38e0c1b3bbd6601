#!/usr/bin/python3
"""quadint in-process against scipy's dblquad: the time to reach a relative tolerance
on the smooth cases of the accuracy set (bench/accuracy/cases.py), the evaluations of f
each makes, and whether what each says about its accuracy holds (the references of
bench/accuracy/references.tsv, computed without quadint).

Times are processor time: each run keeps one thread busy (quadint's runs are given one
thread, dblquad calls Python), so on an idle core it is the time waited.

Both integrate the same integrand: quadint the formula in its own language over B, dblquad
f written as a Python function on the square [-1, 1]^2 mapped onto B (times the mapping's
area factor, as quadint integrates it). Each run is repeated and the fastest kept, the
three methods taking turns, so that a slow spell of a shared machine does not fall on one
of them alone.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/compare.py [--tol 1e-10] [--repeat 3]
"""

import argparse
import os
import platform
import statistics
import sys
import time
import warnings
from fractions import Fraction

import quadint
import scipy
from scipy.integrate import IntegrationWarning, dblquad

HERE = os.path.dirname(os.path.abspath(__file__))
ACCURACY = os.path.join(HERE, "..", "accuracy")
sys.path.insert(0, ACCURACY)
import cases as cs  # noqa: E402


def references():
    return cs.load_references()


def mapped(case):
    """f on the square [-1, 1]^2 carried onto B, times the area factor, and a counter of
    the evaluations of f."""
    calls = [0]
    return cs.mapped_integrand(case.python_integrand(), case.region, calls), calls


# quadint's rules in the comparison, each with the precision f is evaluated in: those of
# them this module knows.
RULES = [("trapezoid", "extended"), ("cc", "extended"), ("adaptive", "extended"),
         ("cc", "double"), ("adaptive", "double")]


def known_rules():
    square = [(1, 1), (1, -1), (-1, -1), (-1, 1)]
    rules = []
    for rule, precision in RULES:
        try:
            quadint.integrate("1", square, tol=1e-3, rule=rule, precision=precision)
            rules.append((rule, precision))
        except (ValueError, TypeError):
            pass
    return rules


def label(rule):
    name, precision = rule
    return name if precision == "extended" else f"{name} {precision}"


def run_quadint(case, tol, rule):
    # Compiled before the clock starts, as dblquad's Python function is made before it.
    f = quadint.compile(case.formula)
    name, precision = rule
    start = time.thread_time()
    r = f.integrate(case.region, tol=tol, rule=name, threads=1, precision=precision)
    seconds = time.thread_time() - start
    return seconds, r.nodes, r.exact, bool(r.converged)


def run_dblquad(case, tol):
    g, calls = mapped(case)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", IntegrationWarning)
        start = time.thread_time()
        value, _ = dblquad(g, -1, 1, -1, 1, epsabs=0, epsrel=tol)
        seconds = time.thread_time() - start
    claims = not any(issubclass(w.category, IntegrationWarning) for w in caught)
    return seconds, calls[0], Fraction(value), claims


def measure(cases, refs, tol, repeat, rules):
    methods = {f"quadint {label(rule)}": (lambda c, rule=rule: run_quadint(c, tol, rule))
               for rule in rules}
    methods["dblquad"] = lambda c: run_dblquad(c, tol)
    rows = []
    for case in cases:
        best = {}
        for _ in range(repeat):
            for name, run in methods.items():
                seconds, nodes, value, claims = run(case)
                if name not in best or seconds < best[name][0]:
                    best[name] = (seconds, nodes, value, claims)
        ref = refs[case.name]
        row = {"case": case}
        for name, (seconds, nodes, value, claims) in best.items():
            met = abs(value - ref) <= Fraction(tol) * abs(ref)
            row[name] = {"seconds": seconds, "nodes": nodes, "met": met, "claims": claims}
        rows.append(row)
    return rows


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--tol", type=float, default=1e-10, help="relative tolerance (1e-10)")
    ap.add_argument("--repeat", type=int, default=3, help="runs of each, the fastest kept (3)")
    args = ap.parse_args()

    refs = references()
    cases = [c for c in cs.all_cases() if c.smooth]
    rules = known_rules()
    rows = measure(cases, refs, args.tol, args.repeat, rules)
    names = [f"quadint {label(rule)}" for rule in rules] + ["dblquad"]

    print(f"{len(cases)} smooth cases, relative tolerance {args.tol:g}; {cpu_model()}, "
          f"{os.cpu_count()} cores; Python {platform.python_version()}, scipy {scipy.__version__}; "
          f"processor time of the fastest of {args.repeat} runs each\n")
    print("| family | " + " | ".join(f"{m}: ms (evaluations)" for m in names) + " | " +
          " | ".join(f"dblquad / {label(rule)}" for rule in rules) + " |")
    print("|---|" + "---:|" * (len(names) + len(rules)))
    groups = [(f, [r for r in rows if r["case"].family == f]) for f in cs.SMOOTH]
    groups.append(("all (median)", rows))
    for family, group in groups:
        cells = []
        for name in names:
            ms = statistics.median(r[name]["seconds"] for r in group) * 1e3
            nodes = statistics.median(r[name]["nodes"] for r in group)
            cells.append(f"{ms:.3g} ({nodes:,.0f})")
        for name in names[:-1]:
            ratio = statistics.median(r["dblquad"]["seconds"] / r[name]["seconds"] for r in group)
            cells.append(f"{ratio:.2g}x" if ratio < 10 else f"{ratio:.0f}x")
        print(f"| {family} | " + " | ".join(cells) + " |")

    print("\n| | " + " | ".join(names) + " |")
    print("|---|" + "---:|" * len(names))
    n = len(rows)
    print("| tolerance met (true error) | " + " | ".join(
        f"{sum(r[m]['met'] for r in rows)}/{n}" for m in names) + " |")
    print("| convergence claimed | " + " | ".join(
        f"{sum(r[m]['claims'] for r in rows)}/{n}" for m in names) + " |")
    print("| claimed but missed | " + " | ".join(
        f"{sum(r[m]['claims'] and not r[m]['met'] for r in rows)}" for m in names) + " |")
    print("\ndblquad claims convergence where it raises no IntegrationWarning; quadint where "
          "Result.converged is True. Times are the processor time of the calling thread (each "
          "run takes one), which a shared machine's other work does not lengthen; quadint's "
          "formula is compiled before the clock starts, as dblquad's function is made before "
          "it. Ratios are medians of the per-case ratios.")


if __name__ == "__main__":
    main()
