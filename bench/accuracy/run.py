#!/usr/bin/python3
"""Measures quadint's error estimates and tolerance runs on the test set (cases.py)
against the references (references.tsv, made by refs.py) and prints the goal table.

It builds nothing: it runs a built quadint-cli (default build/cli/quadint-cli, or the
QUADINT_CLI environment variable, or --cli PATH). scipy's dblquad runs beside it on the
same integrands for the comparison.

    /usr/bin/python3 bench/accuracy/run.py [--cli PATH] [--quick] [--details]
        [--set accuracy|hostile|both] [--summary FILE]

--set hostile runs the hostile set instead (hostile_run.py: false claims of every rule,
the fixed grids' estimates, evaluations against dblquad, --prove, integrals that do not
exist); both runs one after the other.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases as cs  # noqa: E402

COUNTS = [16, 24, 32, 48, 64, 96, 100, 128, 200, 256, 512, 1024, 2048]
ODD_COUNTS = [15, 101]  # no estimate may appear
TOLERANCES = [1e-10, 1e-13]  # the goals on the smooth families
CLAIM_TOLERANCES = [1e-4, 1e-6, 1e-8, 1e-10, 1e-13]  # every family: no false claim
CLAIM_BUDGET = 10_000_000


load_references = cs.load_references


def quadint(cli, case, *args):
    cmd = [cli, "--json", "--threads", "1", "--points", *cs.corner_args(case), *args, "--",
           case.formula]
    p = subprocess.run(cmd, capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
    if p.returncode not in (0, 3):
        raise RuntimeError(f"{' '.join(cmd)}: {p.returncode} {p.stderr}")
    # Fractions: a Python float would drop the last digits of the 80-bit value.
    return json.loads(p.stdout, parse_float=Fraction)


def err(value, ref):
    """|value - ref| (value as the decimal quadint printed, or a float)."""
    return float(abs(Fraction(value) - ref)) if value is not None else None


def num(v):
    return float(v) if v is not None else None


def fixed_runs(cli, cases, refs, counts, jobs):
    rows = []

    def one(item):
        case, n = item
        r = quadint(cli, case, "--counts", str(n), str(n))
        ref = refs[case.name]
        return {
            "case": case, "n": n, "regime": r["regime"],
            "t_err": err(r["trapezoid"], ref), "t_est": num(r["estimate"]),
            "x_err": err(r["extrapolated"], ref), "x_est": num(r["extrapolated_estimate"]),
        }

    items = [(c, n) for c in cases for n in counts]
    with ThreadPoolExecutor(jobs) as pool:
        rows = list(pool.map(one, items))
    return rows


def tolerance_runs(cli, cases, refs, rule, tol, jobs, budget=None):
    def one(case):
        extra = ["--max-nodes", str(budget)] if budget else []
        # rule None: --tol without --rule, the rule the console chooses for the formula
        named = ["--rule", rule] if rule else []
        r = quadint(cli, case, "--tol", repr(tol), *named, *extra)
        ref = refs[case.name]
        true = err(r["value"], ref)
        target = tol * float(abs(ref))
        return {"case": case, "nodes": r["nodes"], "converged": r["converged"],
                "true": true, "target": target,
                "est": num(r["extrapolated_estimate"] if r["extrapolated_estimate"] is not None
                           else r["estimate"])}

    with ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(one, cases))


def dblquad_runs(cases, refs, tol):
    from scipy.integrate import dblquad

    out = []
    for case in cases:
        # The integrand quadint integrates: f on the mapped square times |J|.
        calls = [0]
        g = cs.mapped_integrand(case.python_integrand(), case.region, calls)

        value, estimate = dblquad(g, -1, 1, -1, 1, epsabs=0, epsrel=tol)
        ref = refs[case.name]
        out.append({"case": case, "nodes": calls[0], "true": err(value, ref),
                    "target": tol * float(abs(ref)), "est": estimate})
    return out


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def rate(hits, total):
    return f"{100 * hits / total:.1f} % ({hits}/{total})" if total else "-"


def summarize_fixed(rows, smooth, min_count=16):
    """smooth: True, False, or None for every case."""
    sel = [r for r in rows if smooth in (None, r["case"].smooth) and r["n"] >= min_count]
    t = [r for r in sel if r["t_est"] is not None]
    x = [r for r in sel if r["x_est"] is not None]
    t_ok = [r for r in t if r["t_est"] >= r["t_err"]]
    x_ok = [r for r in x if r["x_est"] >= r["x_err"]]
    t_over = [r["t_est"] / r["t_err"] for r in t if r["t_err"] > 0]
    x_over = [r["x_est"] / r["x_err"] for r in x if r["x_err"] > 0]
    smooth_regime = sum(1 for r in sel if r["regime"] == "smooth")
    return {
        "runs": len(sel), "smooth_regime": smooth_regime,
        "t_rate": rate(len(t_ok), len(t)), "x_rate": rate(len(x_ok), len(x)),
        "t_over": median(t_over), "x_over": median(x_over),
        "t_fail": [r for r in t if r["t_est"] < r["t_err"]],
        "x_fail": [r for r in x if r["x_est"] < r["x_err"]],
    }


def summarize_tol(rows):
    reached = [r for r in rows if r["converged"]]
    false_claims = [r for r in reached if r["true"] > r["target"]]
    return {
        "reached": f"{len(reached)}/{len(rows)}", "reached_count": len(reached),
        "median_nodes": median([r["nodes"] for r in rows]),
        "false": len(false_claims), "false_rows": false_claims,
        "bound": rate(sum(1 for r in rows if r["est"] is not None and r["est"] >= r["true"]),
                      len(rows)),
        "missed_bound": [r for r in rows if r["est"] is None or r["est"] < r["true"]],
    }


def summarize_dblquad(rows):
    met = [r for r in rows if r["true"] <= r["target"]]
    return {"met": rate(len(met), len(rows)), "median_nodes": median([r["nodes"] for r in rows]),
            "bound": rate(sum(1 for r in rows if r["est"] >= r["true"]), len(rows))}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--cli", default=os.environ.get("QUADINT_CLI", "build/cli/quadint-cli"))
    ap.add_argument("--quick", action="store_true",
                    help="counts up to 256, claims at 1e-6 and 1e-10 only; hostile: a fifth "
                         "of the cases, a smaller budget (under a minute)")
    ap.add_argument("--details", action="store_true", help="list every failure")
    ap.add_argument("--jobs", type=int, default=2, help="runs of quadint-cli at a time (2)")
    ap.add_argument("--set", choices=("accuracy", "hostile", "both"), default="accuracy",
                    help="which test set (accuracy)")
    ap.add_argument("--summary", metavar="FILE",
                    help="hostile: the JSON summary (default: hostile_summary.json beside "
                         "the console's build folder)")
    args = ap.parse_args()
    if not os.access(args.cli, os.X_OK):
        sys.exit(f"no quadint-cli at {args.cli}: build it first (or pass --cli)")
    if args.set in ("accuracy", "both"):
        run_accuracy(args)
    if args.set in ("hostile", "both"):
        import hostile_run

        if args.set == "both":
            print()
        hostile_run.run(args)


def run_accuracy(args):
    started = time.monotonic()
    refs = load_references()
    cases = cs.all_cases()
    smooth = [c for c in cases if c.smooth]
    rough = [c for c in cases if not c.smooth]
    counts = [n for n in COUNTS if not args.quick or n <= 256]
    claim_tolerances = [1e-6, 1e-10] if args.quick else CLAIM_TOLERANCES
    print(f"test set: {len(cases)} cases ({len(smooth)} smooth, {len(rough)} not smooth), "
          f"counts {counts}", flush=True)

    rows = fixed_runs(args.cli, cases, refs, counts, args.jobs)
    odd = fixed_runs(args.cli, cases, refs, ODD_COUNTS, args.jobs)
    absent_ok = sum(1 for r in odd if r["t_est"] is None and r["x_est"] is None)

    fs, fn, fa = (summarize_fixed(rows, s) for s in (True, False, None))
    print()
    print("## Estimates on fixed grids (counts 16 to %d)" % counts[-1])
    print()
    print("| | smooth families | not smooth | all |")
    print("|---|---:|---:|---:|")
    print(f"| runs (smooth regime found) | {fs['runs']} ({fs['smooth_regime']}) | "
          f"{fn['runs']} ({fn['smooth_regime']}) | {fa['runs']} ({fa['smooth_regime']}) |")
    print(f"| trapezoid estimate bounds the true error | {fs['t_rate']} | {fn['t_rate']} | "
          f"{fa['t_rate']} |")
    print(f"| extrapolated estimate bounds the true error | {fs['x_rate']} | {fn['x_rate']} | "
          f"{fa['x_rate']} |")
    print(f"| median overestimate, trapezoid estimate | {fs['t_over']:.2f}x | {fn['t_over']:.2f}x "
          f"| {fa['t_over']:.2f}x |")
    print(f"| median overestimate, extrapolated estimate | {fs['x_over']:.1f}x | "
          f"{fn['x_over']:.1f}x | {fa['x_over']:.1f}x |")
    print(f"| odd counts {ODD_COUNTS}: no estimate given | {rate(absent_ok, len(odd))} | | |",
          flush=True)
    if args.details:
        for r in fa["t_fail"] + fa["x_fail"]:
            print("  FAIL", r["case"].name, r["n"], r["regime"], "T", r["t_err"], r["t_est"],
                  "X", r["x_err"], r["x_est"])

    print()
    print("## Tolerance runs on the smooth families")
    print()
    print("| | `--rule trapezoid` | `--rule cc` | `--rule adaptive` | `--tol` alone (chosen) "
          "| scipy `dblquad` |")
    print("|---|---:|---:|---:|---:|---:|")
    for tol in TOLERANCES:
        runs = [summarize_tol(tolerance_runs(args.cli, smooth, refs, rule, tol, args.jobs))
                for rule in ("trapezoid", "cc", "adaptive", None)]
        dq = summarize_dblquad(dblquad_runs(smooth, refs, tol))
        print(f"| {tol:g}: median evaluations | " +
              " | ".join(f"{t['median_nodes']:,.0f}" for t in runs) +
              f" | {dq['median_nodes']:,.0f} |")
        print(f"| {tol:g}: reached / claimed but missed | " +
              " | ".join(f"{t['reached']} / {t['false']}" for t in runs) +
              f" | error met {dq['met']} |")
        print(f"| {tol:g}: estimate bounds the true error | " +
              " | ".join(t["bound"] for t in runs) + f" | {dq['bound']} |", flush=True)
        if args.details:
            for t in runs:
                for r in t["false_rows"]:
                    print("  FALSE CLAIM", r["case"].name, r["true"], r["target"], r["nodes"])

    print()
    print(f"## Claims on every family (budget {CLAIM_BUDGET:,} evaluations)")
    print()
    print("reached: smooth + not smooth cases; false: claimed but missed; bound: the estimate "
          "bounds the true error")
    print()
    print("| tolerance | trapezoid: reached | false | bound | cc: reached | false | bound |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for tol in claim_tolerances:
        cells = []
        for rule in ("trapezoid", "cc"):
            runs = tolerance_runs(args.cli, cases, refs, rule, tol, args.jobs, CLAIM_BUDGET)
            s_smooth = summarize_tol([r for r in runs if r["case"].smooth])
            s_rough = summarize_tol([r for r in runs if not r["case"].smooth])
            s_all = summarize_tol(runs)
            cells += [f"{s_smooth['reached_count']} + {s_rough['reached_count']}",
                      str(s_all["false"]), s_all["bound"]]
            if args.details:
                for r in s_all["false_rows"]:
                    print("  FALSE CLAIM", rule, r["case"].name, r["true"], r["target"],
                          r["nodes"])
                for r in s_all["missed_bound"]:
                    print("  NOT BOUNDED", rule, r["case"].name, r["true"], r["est"], r["nodes"])
        print(f"| {tol:g} | " + " | ".join(cells) + " |", flush=True)

    print()
    minutes, seconds = divmod(round(time.monotonic() - started), 60)
    print(f"run.py: {minutes}:{seconds:02d} with {args.jobs} runs at a time")


if __name__ == "__main__":
    main()
