#!/usr/bin/env python3
"""The adaptive rule on the accuracy test set (bench/accuracy: its cases and its
references, computed without quadint): for each tolerance, the evaluations it needs
(median and largest, by family), how many runs reach the tolerance, how many claim it
falsely (converged, yet the true error is above the tolerance), and how many estimates
bound the true error. scipy's dblquad runs beside it on the smooth families.

    /usr/bin/python3 bench/adaptive_accuracy.py [--cli PATH] [--no-dblquad]
"""
import argparse
import os
import statistics
import sys
import warnings
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "accuracy"))
import cases as cs  # noqa: E402
import run  # noqa: E402

SMOOTH_TOLERANCES = [1e-10, 1e-13]
EVERY_TOLERANCE = [1e-4, 1e-6, 1e-8, 1e-10, 1e-13]
BUDGET = 10_000_000  # evaluations, as run.py allows the other rules on every family


def adaptive_runs(cli, cases, refs, tol, budget=None):
    def one(case):
        extra = ["--max-nodes", str(budget)] if budget else []
        r = run.quadint(cli, case, "--tol", repr(tol), "--rule", "adaptive", *extra)
        ref = refs[case.name]
        return {"case": case, "nodes": r["nodes"], "converged": r["converged"],
                "true": run.err(r["value"], ref), "est": float(r["estimate"]),
                "target": tol * float(abs(ref))}

    with ThreadPoolExecutor(2) as pool:
        return list(pool.map(one, cases))


def summary(rows):
    reached = sum(1 for r in rows if r["converged"])
    false_claims = sum(1 for r in rows if r["converged"] and r["true"] > r["target"])
    bounds = sum(1 for r in rows if r["est"] >= r["true"])
    return reached, false_claims, bounds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.environ.get(
        "QUADINT_CLI", os.path.join(HERE, "..", "build", "cli", "quadint-cli")))
    parser.add_argument("--no-dblquad", action="store_true")
    args = parser.parse_args()
    # dblquad warns where it cannot reach the tolerance; the table counts what it reached.
    warnings.simplefilter("ignore")
    refs = run.load_references()
    every = cs.all_cases()
    smooth = [c for c in every if c.smooth]

    print("| smooth families | median evaluations | largest | by family (median) "
          "| reached / false claims | estimate bounds |")
    print("|---|---:|---:|---|---:|---:|")
    for tol in SMOOTH_TOLERANCES:
        rows = adaptive_runs(args.cli, smooth, refs, tol)
        reached, false_claims, bounds = summary(rows)
        families = ", ".join(
            f"{f} {statistics.median([r['nodes'] for r in rows if r['case'].family == f]):,.0f}"
            for f in cs.SMOOTH)
        nodes = [r["nodes"] for r in rows]
        print(f"| adaptive, {tol:g} | {statistics.median(nodes):,.0f} | {max(nodes):,} | {families} "
              f"| {reached}/{len(rows)} / {false_claims} | {bounds}/{len(rows)} |")
        if not args.no_dblquad:
            drows = run.dblquad_runs(smooth, refs, tol)
            dn = [r["nodes"] for r in drows]
            dfam = ", ".join(
                f"{f} {statistics.median([r['nodes'] for r in drows if r['case'].family == f]):,.0f}"
                for f in cs.SMOOTH)
            met = sum(1 for r in drows if r["true"] <= r["target"])
            dbounds = sum(1 for r in drows if r["est"] >= r["true"])
            print(f"| dblquad, {tol:g} | {statistics.median(dn):,.0f} | {max(dn):,} | {dfam} "
                  f"| error met {met}/{len(drows)} | {dbounds}/{len(drows)} |")

    print()
    print(f"| every family, --max-nodes {BUDGET} | reached (smooth + not) | false claims "
          "| estimate bounds | median evaluations, not smooth |")
    print("|---|---:|---:|---:|---:|")
    for tol in EVERY_TOLERANCE:
        rows = adaptive_runs(args.cli, every, refs, tol, BUDGET)
        _, false_claims, bounds = summary(rows)
        s = sum(1 for r in rows if r["converged"] and r["case"].smooth)
        n = sum(1 for r in rows if r["converged"] and not r["case"].smooth)
        rough = [r["nodes"] for r in rows if not r["case"].smooth]
        print(f"| {tol:g} | {s} + {n} | {false_claims} | {bounds}/{len(rows)} "
              f"| {statistics.median(rough):,.0f} |")


if __name__ == "__main__":
    main()
