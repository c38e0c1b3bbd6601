"""Runs a built quadint-cli over the hostile set (hostile.py, hostile_references.tsv)
and scipy beside it; run.py --set hostile calls it. It measures, in one run:

(a) false claims of the tolerance runs: for every rule the console offers (found by
    trying --rule NAME; the rule --tol picks by default as its own column when the help
    does not name it), at 1e-6, 1e-8, 1e-10 and 1e-12; a false claim is exit status 0
    with |value - reference| > tolerance x |reference|; for the trapezoid and cc rules,
    whose grids do not depend on the tolerance, a tolerance missed implies the finer
    ones missed (those runs are copied, not made);
(b) fixed grids, counts 16 to 1024: whether the estimates bound the true error, and how
    often the regime says "smooth" where they do not;
(c) reaching 1e-10 truly: cases and median evaluations, against scipy's dblquad (the
    same nesting of QUADPACK's qags by nquad, epsabs 0, limit 200, the formula compiled
    to a Python function, evaluations counted, at most as many as quadint's budget);
(d) --prove, when the console has it: every enclosure must hold the reference;
(e) the integrals that do not exist: what each rule, --prove and dblquad say.

Options the console lacks are skipped with a note, never an error.
"""

import json
import math
import os
import re
import statistics
import subprocess
import sys
import time
import warnings
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import formula_eval as fe  # noqa: E402
import hostile as hs  # noqa: E402
import hostile_refs as hr  # noqa: E402

TOLERANCES = [1e-6, 1e-8, 1e-10, 1e-12]
COUNTS = [16, 24, 32, 48, 64, 96, 128, 256, 512, 1024]
BUDGET = 5_000_000  # evaluations: the trapezoid's 2048 x 2048 grid, the cc rule's largest
REACH = 1e-10
CANDIDATE_RULES = ["trapezoid", "cc", "adaptive"]
# Rules whose grids do not depend on the tolerance (both counts double until the
# estimate passes): a run that missed a tolerance misses every finer one at the same
# grid, with the same value, so those runs are not made but copied.
NESTED_RULES = {"trapezoid", "cc"}
PROVE_SECONDS = 5
PROVE_TOL = 1e-8
TIMEOUT = 300  # seconds for one run of the console

QUICK_TOLERANCES = [1e-6, 1e-10]
QUICK_COUNTS = [16, 64, 256]
QUICK_BUDGET = 300_000


# ---------------------------------------------------------------- the console


class Console:
    def __init__(self, path):
        self.path = path

    def run(self, case_points, formula, *args, timeout=TIMEOUT):
        cmd = [self.path, "--json", "--threads", "1", "--points", *case_points, *args, "--",
               formula]
        started = time.monotonic()
        try:
            p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout,
                               env={**os.environ, "LC_ALL": "C"})
        except subprocess.TimeoutExpired:
            return {"status": "timeout", "rc": None, "seconds": timeout, "json": None,
                    "stderr": ""}
        seconds = time.monotonic() - started
        out = None
        if p.stdout.strip():
            try:
                # Fractions: a double would drop the last digits of the 80-bit value.
                out = json.loads(p.stdout, parse_float=Fraction)
            except ValueError:
                out = None
        status = {0: "claimed", 1: "refused", 2: "usage", 3: "not reached"}.get(p.returncode,
                                                                                  "crashed")
        return {"status": status, "rc": p.returncode, "seconds": seconds, "json": out,
                "stderr": p.stderr.strip()}


_UNIT = ["0", "0", "1", "0", "1", "1", "0", "1"]


def probe(console):
    """What the console offers: tolerance rules, fixed-grid rules, the default rule,
    --prove and the arguments it runs with."""
    caps = {"tol_rules": [], "fixed_rules": [], "default_rule": None, "prove": None,
            "notes": []}
    help_text = subprocess.run([console.path, "--help"], capture_output=True,
                               text=True).stdout
    rule_help = ""
    if "--rule" in help_text:
        rule_help = help_text.split("--rule", 1)[1].split("\n  --", 1)[0]
    # the names the help lists before "(default)", "or" or a comma, besides the known
    names = list(CANDIDATE_RULES)
    for word in re.findall(r"\b([a-z][a-z0-9-]*)(?= \(default\)| or |, )", rule_help):
        if word not in names:
            names.append(word)
    for name in names:
        r = console.run(_UNIT, "X", "--tol", "1e-3", "--rule", name)
        if r["status"] in ("claimed", "not reached") and r["json"] is not None:
            caps["tol_rules"].append(name)
        r = console.run(_UNIT, "X", "--counts", "4", "4", "--rule", name)
        if r["status"] == "claimed" and r["json"] is not None:
            caps["fixed_rules"].append(name)
    m = re.search(r"(\w[\w-]*) \(default\)", rule_help)
    if m and m.group(1) in caps["tol_rules"]:
        caps["default_rule"] = m.group(1)
        caps["notes"].append(f"--tol without --rule is --rule {m.group(1)} (the help says so)")
    else:
        caps["notes"].append("--tol without --rule measured as its own column")
    for args in (["--prove", "--tol", repr(PROVE_TOL)], ["--prove"]):
        r = console.run(_UNIT, "X", *args)
        j = r["json"]
        if r["status"] in ("claimed", "not reached") and j and "lower" in j and "upper" in j:
            caps["prove"] = args
            break
    if caps["prove"] is None:
        caps["notes"].append("no --prove: (d) skipped")
    return caps


# ---------------------------------------------------------------- measures


def exact(v):
    return Fraction(v) if v is not None else None


def true_error(value, ref):
    return abs(exact(value) - ref) if value is not None else None


def claim_row(case, ref, rule, tol, r):
    j = r["json"] or {}
    value = j.get("value")
    err = true_error(value, ref) if ref is not None and value is not None else None
    target = Fraction(tol) * abs(ref) if ref is not None else None
    claimed = r["status"] == "claimed"
    return {
        "case": case.name, "family": case.family, "rule": rule, "tol": tol,
        "status": r["status"], "claimed": claimed,
        "false": bool(claimed and ref is not None and (err is None or err > target)),
        "true_reach": bool(claimed and ref is not None and err is not None and err <= target),
        "value": _float(value) if value is not None else None,
        "error": _float(err) if err is not None else None,
        "rel_error": _float(err / abs(ref)) if err is not None and ref else None,
        "nodes": j.get("nodes"), "warning": j.get("warning"), "resolution": j.get("resolution"),
        "rule_used": j.get("rule"), "reason": r["stderr"].splitlines()[-1] if r["stderr"] else "",
        "seconds": r["seconds"],
    }


def _float(x):
    """x as a float; beyond the double range (an 80-bit estimate can be), infinite."""
    try:
        return float(x)
    except OverflowError:
        return float("inf") if x > 0 else float("-inf")


def fixed_row(case, ref, rule, n, r):
    j = r["json"] or {}
    row = {"case": case.name, "family": case.family, "rule": rule, "n": n,
           "status": r["status"], "regime": j.get("regime"), "warning": j.get("warning"),
           "resolution": j.get("resolution"), "pairs": []}
    if r["status"] != "claimed":
        row["reason"] = r["stderr"].splitlines()[-1] if r["stderr"] else ""
        return row
    base = j.get("trapezoid") if j.get("trapezoid") is not None else j.get("value")
    for kind, value, est in (("value", base, j.get("estimate")),
                             ("extrapolated", j.get("extrapolated"),
                              j.get("extrapolated_estimate"))):
        if value is None or est is None:
            continue
        err = true_error(value, ref)
        row["pairs"].append({"kind": kind, "error": _float(err), "estimate": _float(est),
                             "bounds": exact(est) >= err})
    return row


# ---------------------------------------------------------------- scipy


class _Budget(Exception):
    pass


def _mapped(case, f):
    """The integrand over [-1, 1]^2 (convex: the corner map with its Jacobian, as
    quadint integrates) or over the two triangles of a dart ([0, 1]^2 collapsed)."""
    pts = [(float(x), float(y)) for x, y in case.region]
    import refmethods as rm

    parts = rm._exact_parts(case.region)
    if len(parts) == 1:
        import cases as cs

        g = cs.mapped_integrand(f, pts)
        return [(g, (-1, 1))]
    out = []
    for tri in parts:
        (ax, ay), (bx, by), (cx, cy) = [(float(x), float(y)) for x, y in tri]
        det = abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax))

        def g(t, s, ax=ax, ay=ay, bx=bx, by=by, cx=cx, cy=cy, det=det):
            x = ax + s * (bx - ax) + s * t * (cx - bx)
            y = ay + s * (by - ay) + s * t * (cy - by)
            return f(x, y) * det * s

        out.append((g, (0, 1)))
    return out


def dblquad_one(name, tol, limit, budget):
    """scipy's dblquad of one case (nquad: the same nested qags, with a limit): value,
    evaluations, whether scipy warned, and the failure if any."""
    from scipy.integrate import IntegrationWarning, nquad

    case = next(c for c in hs.all_cases() if c.name == name)
    f = fe.compile_formula(case.formula, "math")
    calls = [0]

    def counted(fn):
        def g(a, b):
            calls[0] += 1
            if calls[0] > budget:
                raise _Budget()
            return fn(a, b)

        return g

    started = time.monotonic()
    total, estimate, warned, failure = 0.0, 0.0, [], None
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", IntegrationWarning)
            for g, (lo, hi) in _mapped(case, f):
                v, e = nquad(counted(g), [[lo, hi], [lo, hi]],
                             opts={"epsabs": 0, "epsrel": tol, "limit": limit})
                total += v
                estimate += e
            warned = [str(w.message).split("\n")[0] for w in caught
                      if issubclass(w.category, IntegrationWarning)]
    except _Budget:
        failure = f"stopped at {budget:,} evaluations"
    except (ZeroDivisionError, ValueError, OverflowError) as e:
        failure = f"{type(e).__name__}: {e}"
    return {"case": name, "value": None if failure else total, "estimate": estimate,
            "nodes": calls[0], "warned": bool(warned), "warning": warned[0] if warned else None,
            "failure": failure, "seconds": time.monotonic() - started}


# ---------------------------------------------------------------- the run


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def fmt_nodes(x):
    return "-" if x != x else f"{x:,.0f}"


def run(args):
    console = Console(args.cli)
    started = time.monotonic()
    refs_text = hr.references()
    cases = hs.all_cases()
    missing = [c.name for c in cases if c.exists and refs_text.get(c.name) is None]
    if missing:
        print(f"WARNING: {len(missing)} cases have no reference yet and are left out (run "
              f"hostile_refs.py): {missing}")
        cases = [c for c in cases if c.name not in missing]
    refs = {c.name: Fraction(refs_text[c.name]) for c in cases if c.exists}
    if args.quick:
        existing = [c for c in cases if c.exists][::5]
        none = [c for c in cases if not c.exists][:3]
        tolerances, counts, budget = QUICK_TOLERANCES, QUICK_COUNTS, QUICK_BUDGET
    else:
        existing = [c for c in cases if c.exists]
        none = [c for c in cases if not c.exists]
        tolerances, counts, budget = TOLERANCES, COUNTS, BUDGET
    caps = probe(console)
    rules = list(caps["tol_rules"])
    columns = rules + ([] if caps["default_rule"] else ["default"])
    summary = {"cli": args.cli, "capabilities": caps, "budget": budget,
               "tolerances": tolerances, "counts": counts, "cases": len(existing),
               "none_cases": len(none)}
    print(f"hostile set: {len(existing)} cases with a reference and {len(none)} that do not "
          f"exist; rules {rules}; fixed-grid rules {caps['fixed_rules']}; --prove "
          f"{'with ' + ' '.join(caps['prove']) if caps['prove'] else 'absent'}", flush=True)
    for note in caps["notes"]:
        print(f"  {note}")

    def rule_args(rule):
        return [] if rule == "default" else ["--rule", rule]

    # (a) and (e): tolerance runs, the coarsest tolerance first
    jobs = [(c, rule) for c in existing + none for rule in columns]

    def tol_case(item):
        c, rule = item
        rows, missed = [], None
        for tol in sorted(tolerances, reverse=True):
            if missed is None:
                r = console.run(c.points(), c.formula, "--tol", repr(tol), "--max-nodes",
                                str(budget), *rule_args(rule))
                row = claim_row(c, refs.get(c.name), rule, tol, r)
                if rule in NESTED_RULES and r["status"] != "claimed":
                    missed = r
            else:
                row = {**claim_row(c, refs.get(c.name), rule, tol, missed), "implied": True,
                       "seconds": 0.0}
            rows.append(row)
        return rows

    with ThreadPoolExecutor(args.jobs) as pool:
        tol_rows = [row for rows in pool.map(tol_case, jobs) for row in rows]
    implied = sum(1 for r in tol_rows if r.get("implied"))
    print(f"  tolerance runs: {len(tol_rows)} ({implied} copied from a coarser tolerance the "
          f"rule missed) in {time.monotonic() - started:.0f} s", flush=True)

    # (b) fixed grids
    fjobs = [(c, rule, n) for c in existing for rule in caps["fixed_rules"] for n in counts]

    def fixed_one(item):
        c, rule, n = item
        r = console.run(c.points(), c.formula, "--counts", str(n), str(n), "--rule", rule)
        return fixed_row(c, refs[c.name], rule, n, r)

    with ThreadPoolExecutor(args.jobs) as pool:
        fixed_rows = list(pool.map(fixed_one, fjobs))
    print(f"  fixed grids: {len(fixed_rows)} at {time.monotonic() - started:.0f} s", flush=True)

    # (d) --prove
    prove_rows = []
    if caps["prove"]:
        def prove_one(c):
            # --prove has a time budget, not an evaluation budget.
            r = console.run(c.points(), c.formula, *caps["prove"], "--max-seconds",
                            str(PROVE_SECONDS))
            j = r["json"] or {}
            ref = refs.get(c.name)
            lo, hi = exact(j.get("lower")), exact(j.get("upper"))
            contains = None
            if ref is not None and lo is not None and hi is not None:
                contains = lo <= ref <= hi
            return {"case": c.name, "family": c.family, "exists": c.exists,
                    "status": r["status"], "proven": j.get("proven"),
                    "lower": float(lo) if lo is not None else None,
                    "upper": float(hi) if hi is not None else None,
                    "width": float(hi - lo) if lo is not None and hi is not None else None,
                    "rel_width": (float((hi - lo) / abs(ref)) if lo is not None and hi is not None
                                  and ref else None),
                    "contains": contains, "warning": j.get("warning"), "seconds": r["seconds"],
                    "reason": r["stderr"].splitlines()[-1] if r["stderr"] else ""}

        with ThreadPoolExecutor(args.jobs) as pool:
            prove_rows = list(pool.map(prove_one, existing + none))
        print(f"  --prove: {len(prove_rows)} at {time.monotonic() - started:.0f} s", flush=True)

    # (c) and (e): scipy
    limit = 50 if args.quick else 200
    with ProcessPoolExecutor(args.jobs) as pool:
        dq_rows = list(pool.map(dblquad_one, [c.name for c in existing + none],
                                [REACH] * len(existing + none),
                                [limit] * len(existing + none),
                                [budget] * len(existing + none)))
    for row in dq_rows:
        ref = refs.get(row["case"])
        err = abs(Fraction(row["value"]) - ref) if ref is not None and row["value"] is not None \
            and math.isfinite(row["value"]) else None
        row["error"] = float(err) if err is not None else None
        row["true_reach"] = err is not None and err <= Fraction(REACH) * abs(ref)
        row["claimed"] = row["failure"] is None and not row["warned"]
        row["false"] = bool(row["claimed"] and ref is not None and not row["true_reach"])
    print(f"  dblquad: {len(dq_rows)} at {time.monotonic() - started:.0f} s", flush=True)

    report(args, caps, columns, tolerances, counts, budget, existing, none, tol_rows,
           fixed_rows, prove_rows, dq_rows, summary)
    minutes, seconds = divmod(round(time.monotonic() - started), 60)
    print()
    print(f"hostile run: {minutes}:{seconds:02d} with {args.jobs} runs at a time")
    summary["seconds"] = round(time.monotonic() - started)
    path = args.summary or os.path.join(os.path.dirname(os.path.abspath(args.cli)), "..",
                                        "hostile_summary.json")
    with open(path, "w") as f:
        json.dump({**summary, "tolerance_runs": tol_rows, "fixed_runs": fixed_rows,
                   "prove_runs": prove_rows, "dblquad_runs": dq_rows}, f, indent=1,
                  default=str)
    print(f"summary: {os.path.normpath(path)}")


def _label(rule, caps):
    if rule == "default":
        return "`--tol` (default rule)"
    suffix = " (= default)" if rule == caps["default_rule"] else ""
    return f"`--rule {rule}`{suffix}"


def report(args, caps, columns, tolerances, counts, budget, existing, none, tol_rows,
           fixed_rows, prove_rows, dq_rows, summary):
    n = len(existing)
    exist_names = {c.name for c in existing}
    rows_e = [r for r in tol_rows if r["case"] in exist_names]

    print()
    print(f"## Hostile set: false claims (`--tol`, `--max-nodes {budget:,}`)")
    print()
    print(f"{n} integrals; each cell: claims (exit 0) / false claims (the value misses the "
          "tolerance).")
    print()
    print("| tolerance | " + " | ".join(_label(r, caps) for r in columns) + " |")
    print("|---|" + "---:|" * len(columns))
    table_a = {}
    for tol in tolerances:
        cells = []
        for rule in columns:
            sel = [r for r in rows_e if r["rule"] == rule and r["tol"] == tol]
            claims = sum(r["claimed"] for r in sel)
            false = sum(r["false"] for r in sel)
            refused = sum(r["status"] == "refused" for r in sel)
            table_a[f"{rule} {tol:g}"] = {"claims": claims, "false": false, "refused": refused,
                                          "runs": len(sel)}
            cells.append(f"{claims} / **{false}**" if false else f"{claims} / 0")
        print(f"| {tol:g} | " + " | ".join(cells) + " |")
    summary["false_claims"] = table_a
    print()
    print("Refused (an evaluation error: a node on a singularity or outside the domain), at "
          f"{tolerances[0]:g}: " + ", ".join(
              f"{rule} {table_a[f'{rule} {tolerances[0]:g}']['refused']}" for rule in columns))

    warned = [r for r in rows_e if r["claimed"] and r["warning"]]
    if warned:
        print()
        print("Claims that carried a warning: " + ", ".join(
            f"{rule} {sum(1 for r in warned if r['rule'] == rule)} "
            f"({sum(1 for r in warned if r['rule'] == rule and r['false'])} of them false)"
            for rule in columns))
    resolutions = {}
    for r in rows_e:
        if r.get("resolution") is not None:
            key = (r["rule"], str(r["resolution"]))
            resolutions[key] = resolutions.get(key, 0) + 1
    if resolutions:
        print()
        print("\"resolution\" given: " + "; ".join(
            f"{rule} {value}: {k}" for (rule, value), k in sorted(resolutions.items())))

    fams = [f for f in hs.FAMILIES if f != "none"]
    print()
    print("False claims by family (all tolerances):")
    print()
    print("| family (cases) | " + " | ".join(_label(r, caps) for r in columns) + " |")
    print("|---|" + "---:|" * len(columns))
    for fam in fams:
        k = sum(1 for c in existing if c.family == fam)
        if not k:
            continue
        cells = [str(sum(r["false"] for r in rows_e if r["rule"] == rule and r["family"] == fam))
                 for rule in columns]
        print(f"| {fam} ({k}) | " + " | ".join(cells) + " |")
    false_rows = [r for r in rows_e if r["false"]]
    if false_rows:
        print()
        print("False claims, each case once (largest relative error over the tolerances):")
        print()
        worst = {}
        for r in false_rows:
            key = (r["case"], r["rule"])
            if key not in worst or (r["rel_error"] or 0) > (worst[key]["rel_error"] or 0):
                worst[key] = r
        by_case = {}
        for (case, rule), r in sorted(worst.items()):
            tols = sorted({x["tol"] for x in false_rows if x["case"] == case and x["rule"] == rule})
            by_case.setdefault(case, []).append(
                f"{rule} at {', '.join(f'{t:g}' for t in tols)}: error {r['rel_error']:.1e}, "
                f"{r['nodes']:,} nodes")
        for case, items in by_case.items():
            print(f"- {case}: " + "; ".join(items))

    # (b)
    print()
    print(f"## Hostile set: estimates on fixed grids (counts {counts[0]} to {counts[-1]})")
    print()
    print("| rule | runs (refused) | estimate bounds the error | extrapolated estimate bounds | "
          "says smooth but does not bound |")
    print("|---|---:|---:|---:|---:|")
    table_b = {}
    for rule in caps["fixed_rules"]:
        sel = [r for r in fixed_rows if r["rule"] == rule]
        ok = [r for r in sel if r["status"] == "claimed"]
        vp = [p for r in ok for p in r["pairs"] if p["kind"] == "value"]
        xp = [p for r in ok for p in r["pairs"] if p["kind"] == "extrapolated"]
        smooth_bad = [r for r in ok if r["regime"] == "smooth"
                      and any(not p["bounds"] for p in r["pairs"])]
        smooth_all = [r for r in ok if r["regime"] == "smooth"]
        table_b[rule] = {"runs": len(sel), "refused": len(sel) - len(ok),
                         "value_bounds": sum(p["bounds"] for p in vp), "value_estimates": len(vp),
                         "extrapolated_bounds": sum(p["bounds"] for p in xp),
                         "extrapolated_estimates": len(xp),
                         "smooth": len(smooth_all), "smooth_not_bounding": len(smooth_bad)}
        print(f"| {rule} | {len(sel)} ({len(sel) - len(ok)}) | "
              f"{_rate(sum(p['bounds'] for p in vp), len(vp))} | "
              f"{_rate(sum(p['bounds'] for p in xp), len(xp))} | "
              f"{len(smooth_bad)} of {len(smooth_all)} smooth |")
        if args.details:
            for r in ok:
                for p in r["pairs"]:
                    if not p["bounds"]:
                        print(f"  NOT BOUNDED {rule} {r['case']} n={r['n']} {r['regime']} "
                              f"{p['kind']}: error {p['error']:.2e} estimate {p['estimate']:.2e}")
    summary["fixed"] = table_b
    if caps["fixed_rules"]:
        print()
        print("By family: grids whose estimate does not bound the error / grids said smooth "
              "whose estimate does not bound it:")
        print()
        print("| family | " + " | ".join(caps["fixed_rules"]) + " |")
        print("|---|" + "---:|" * len(caps["fixed_rules"]))
        for fam in fams:
            cells = []
            for rule in caps["fixed_rules"]:
                sel = [r for r in fixed_rows if r["rule"] == rule and r["family"] == fam
                       and r["status"] == "claimed"]
                if not sel:
                    cells.append("-")
                    continue
                unbounded = [r for r in sel if any(not p["bounds"] for p in r["pairs"])]
                smooth_bad = [r for r in unbounded if r["regime"] == "smooth"]
                cells.append(f"{len(unbounded)}/{len(sel)} / {len(smooth_bad)}")
            print(f"| {fam} | " + " | ".join(cells) + " |")
        print()
        print("Cases where a grid said smooth and its estimate did not bound the error:")
        print()
        for rule in caps["fixed_rules"]:
            bad = {}
            for r in fixed_rows:
                if r["rule"] == rule and r["regime"] == "smooth" and any(
                        not p["bounds"] for p in r["pairs"]):
                    bad.setdefault(r["case"], []).append(r["n"])
            items = [f"{c} ({', '.join(map(str, ns))})" for c, ns in bad.items()]
            print(f"- {rule}: " + ("; ".join(items) if items else "none"))

    # (c)
    tol = REACH if REACH in tolerances else tolerances[-1]
    print()
    print(f"## Hostile set: reaching {tol:g} truly")
    print()
    print("| | " + " | ".join(_label(r, caps) for r in columns) + " | scipy `dblquad` |")
    print("|---|" + "---:|" * (len(columns) + 1))
    table_c = {}
    reached, med, med_all, falses = [], [], [], []
    for rule in columns:
        sel = [r for r in rows_e if r["rule"] == rule and r["tol"] == tol]
        truly = [r for r in sel if r["true_reach"]]
        table_c[rule] = {"true": len(truly), "false": sum(r["false"] for r in sel),
                         "median_nodes_true": median([r["nodes"] for r in truly]),
                         "median_nodes_all": median([r["nodes"] for r in sel
                                                     if r["nodes"] is not None])}
        reached.append(f"{len(truly)}/{len(sel)}")
        med.append(fmt_nodes(table_c[rule]["median_nodes_true"]))
        med_all.append(fmt_nodes(table_c[rule]["median_nodes_all"]))
        falses.append(str(table_c[rule]["false"]))
    dq_e = [r for r in dq_rows if r["case"] in exist_names]
    dq_true = [r for r in dq_e if r["true_reach"]]
    table_c["dblquad"] = {"true": len(dq_true), "false": sum(r["false"] for r in dq_e),
                          "claimed": sum(r["claimed"] for r in dq_e),
                          "failed": sum(r["failure"] is not None for r in dq_e),
                          "median_nodes_true": median([r["nodes"] for r in dq_true]),
                          "median_nodes_all": median([r["nodes"] for r in dq_e])}
    print("| reached truly | " + " | ".join(reached) + f" | {len(dq_true)}/{len(dq_e)} |")
    print("| median evaluations, reached truly | " + " | ".join(med)
          + f" | {fmt_nodes(table_c['dblquad']['median_nodes_true'])} |")
    print("| median evaluations, every case | " + " | ".join(med_all)
          + f" | {fmt_nodes(table_c['dblquad']['median_nodes_all'])} |")
    print("| claimed but missed | " + " | ".join(falses)
          + f" | {table_c['dblquad']['false']} (no warning, missed) |")
    print()
    print(f"dblquad: {table_c['dblquad']['claimed']} without a warning, "
          f"{len(dq_e) - table_c['dblquad']['claimed'] - table_c['dblquad']['failed']} with an "
          f"IntegrationWarning, {table_c['dblquad']['failed']} failed (an exception, or "
          f"{budget:,} evaluations spent).")
    if args.details or table_c["dblquad"]["false"]:
        for r in dq_e:
            if r["false"]:
                print(f"  DBLQUAD MISSED WITHOUT WARNING {r['case']}: error {r['error']:.2e}, "
                      f"{r['nodes']:,} evaluations")
    summary["reach"] = table_c

    # (d)
    if prove_rows:
        pe = [r for r in prove_rows if r["exists"]]
        misses = [r for r in pe if r["contains"] is False]
        enclosed = [r for r in pe if r["contains"]]
        proven = [r for r in pe if r["proven"]]
        print()
        print("## Hostile set: `" + " ".join(caps["prove"]) + "`")
        print()
        print("| | |")
        print("|---|---:|")
        print(f"| enclosures given | {len(enclosed) + len(misses)}/{len(pe)} |")
        print(f"| proven | {len(proven)} |")
        print(f"| enclosures missing the reference | **{len(misses)}** |")
        print(f"| median relative width (proven) | "
              f"{median([r['rel_width'] for r in proven if r['rel_width'] is not None]):.1e} |")
        print(f"| median / longest time | {median([r['seconds'] for r in pe]):.2f} s / "
              f"{max([r['seconds'] for r in pe] or [0]):.1f} s |")
        for r in misses:
            print(f"  !!! ENCLOSURE MISSES THE REFERENCE: {r['case']} [{r['lower']!r}, "
                  f"{r['upper']!r}] proven={r['proven']}")
        summary["prove"] = {"given": len(enclosed) + len(misses), "cases": len(pe),
                            "proven": len(proven), "misses": [r["case"] for r in misses]}

    # (e)
    print()
    print("## Hostile set: integrals that do not exist")
    print()
    heads = [_label(r, caps) for r in columns] + (["`--prove`"] if prove_rows else []) \
        + ["scipy `dblquad`"]
    print("| integrand | " + " | ".join(heads) + " |")
    print("|---|" + "---|" * len(heads))
    table_e = {}
    for c in none:
        cells = []
        for rule in columns:
            sel = [r for r in tol_rows if r["case"] == c.name and r["rule"] == rule]
            cells.append(_none_cell(sel))
        if prove_rows:
            p = next(r for r in prove_rows if r["case"] == c.name)
            cells.append(_prove_cell(p))
        d = next(r for r in dq_rows if r["case"] == c.name)
        cells.append(_dq_cell(d))
        table_e[c.name] = cells
        print(f"| `{c.formula}` ({c.note}) | " + " | ".join(cells) + " |")
    summary["none"] = table_e
    print()
    print("A cell: **claims** v at the tolerances listed (exit 0: a finite value given as "
          "reached), flags (a warning), refuses (an evaluation error), or not reached (exit 3).")


def _rate(k, n):
    return f"{100 * k / n:.1f} % ({k}/{n})" if n else "-"


def _none_cell(sel):
    claimed = [r for r in sel if r["claimed"]]
    warned = [r for r in sel if r["warning"]]
    if claimed:
        tols = ", ".join(f"{r['tol']:g}" for r in claimed)
        w = f", warning on {len([r for r in claimed if r['warning']])}" if warned else ""
        return f"**claims {claimed[-1]['value']:.6g}** at {tols}{w}"
    if warned:
        return f"flags: {warned[0]['warning']}"
    if all(r["status"] == "refused" for r in sel):
        return f"refuses: {sel[0]['reason']}"
    statuses = sorted({r["status"] for r in sel})
    return ", ".join(statuses)


def _prove_cell(p):
    if p["proven"]:
        return f"**proves [{p['lower']:.6g}, {p['upper']:.6g}]**"
    if p["warning"]:
        return f"flags: {p['warning']}"
    return f"{p['status']}" + (f": {p['reason']}" if p["reason"] else "")


def _dq_cell(d):
    if d["failure"]:
        return f"fails: {d['failure']}"
    if d["warned"]:
        return f"warns; gives {d['value']:.6g}"
    return f"**gives {d['value']:.6g} without a warning**"
