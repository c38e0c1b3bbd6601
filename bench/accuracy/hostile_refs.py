#!/usr/bin/python3
"""Reference values of the hostile set (hostile.py) to 34 digits, without quadint.

Each case is computed twice, by its method A (a 2D rule on the formula's own text) and
its method B (a closed form, an exact rational or a 1D integral of a hand-written
function), at 40 digits; the value is kept only when the two agree to 28 digits (most
agree to 34 or more). Values are cached in hostile_references.tsv beside this script
with the formula and corners they belong to: a case whose formula or corners changed,
or that is missing, is computed again; --recompute redoes every case.

    nice -n 19 /usr/bin/python3 bench/accuracy/hostile_refs.py [--recompute] [--only NAME...]
    /usr/bin/python3 bench/accuracy/hostile_refs.py --check [--fraction 0.1] [--seed N]

--check recomputes a random share of the cached cases with method A (the value kept is
method B's) and compares them at 28 digits.
"""

import argparse
import os
import random
import sys
import time
from concurrent.futures import ProcessPoolExecutor

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import formula_eval as fe  # noqa: E402
import hostile as hs  # noqa: E402
import refmethods as rm  # noqa: E402

TSV = os.path.join(HERE, "hostile_references.tsv")
AGREE = mp.mpf(10) ** -28
DIGITS = 34
HEADER = ("# case\tvalue (34 digits, method B)\t|A - B| / |B|\tmethod A\tmethod B\tformula\t"
          "corners\n")


def _key(case):
    return case.formula, " ".join(case.points())


def _current(row, case):
    """The cached row belongs to the case as it is defined now."""
    return bool(row) and (row["formula"], row["points"]) == _key(case) and (
        not case.exists or (row["a_name"], row["b_name"]) == (case.a_name, case.b_name))


def load(path=TSV):
    """{name: row} of the cache; row: value (text), agreement, methods, formula, points."""
    rows = {}
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, value, agree, a_name, b_name, formula, points = line.rstrip("\n").split("\t")
            rows[name] = {"value": value, "agree": agree, "a_name": a_name, "b_name": b_name,
                          "formula": formula, "points": points}
    return rows


def references():
    """{name: value text} for the cases whose cached row matches their formula and corners;
    None for the integrals that do not exist."""
    rows = load()
    out = {}
    for case in hs.all_cases():
        row = rows.get(case.name)
        if _current(row, case):
            out[case.name] = None if row["value"] == "does-not-exist" else row["value"]
    return out


def _case(name):
    return next(c for c in hs.all_cases() if c.name == name)


def method(name, which):
    """One method's value of a case, at the working precision."""
    # the cases hold mp numbers made when they are built: build them at the case's own
    # precision
    mp.mp.dps = rm.DPS
    case = _case(name)
    if case.dps != rm.DPS:
        mp.mp.dps = case.dps
        case = _case(name)
    if which == "a":
        return case.method_a(fe.compile_formula(case.formula, "mpmath"))
    return case.method_b()


def compute(name):
    try:
        os.nice(19)
    except OSError:
        pass
    started = time.monotonic()
    try:
        a = method(name, "a")
        ta = time.monotonic() - started
        b = method(name, "b")
    except Exception as e:  # noqa: BLE001 - one case's failure is reported, not fatal
        return name, None, None, f"{type(e).__name__}: {e}", 0, 0
    tb = time.monotonic() - started - ta
    mp.mp.dps = rm.DPS
    rel = abs(a - b) / abs(b) if b != 0 else abs(a - b)
    return name, mp.nstr(b, DIGITS), mp.nstr(rel, 2), None, ta, tb


def write(rows, path=TSV):
    by_name = {c.name: c for c in hs.all_cases()}
    with open(path, "w") as f:
        f.write(HEADER)
        for case in hs.all_cases():
            row = rows.get(case.name)
            if row is None:
                continue
            f.write("\t".join([case.name, row["value"], row["agree"], row["a_name"],
                               row["b_name"], *_key(by_name[case.name])]) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--recompute", action="store_true", help="compute every case again")
    ap.add_argument("--only", nargs="+", metavar="NAME", help="compute these cases again")
    ap.add_argument("--check", action="store_true", help="recompute a random share with method A")
    ap.add_argument("--fraction", type=float, default=0.1, help="share for --check (0.1)")
    ap.add_argument("--seed", type=int, default=None, help="seed for --check (random)")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    cases = hs.all_cases()
    rows = load()
    if args.check:
        return check(cases, rows, args)

    todo = []
    for case in cases:
        stale = not _current(rows.get(case.name), case)
        if not case.exists:
            rows[case.name] = {"value": "does-not-exist", "agree": "-", "a_name": "-",
                               "b_name": case.note}
            continue
        if args.recompute or stale or (args.only and case.name in args.only):
            todo.append(case.name)
    print(f"{len(todo)} of {len(cases)} cases to compute", flush=True)
    bad = []
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for name, value, rel, error, ta, tb in pool.map(compute, todo):
            case = _case(name)
            if error or mp.mpf(rel) > AGREE:
                bad.append(name)
                print(f"FAILED {name}: {error or 'methods differ by ' + rel}", flush=True)
                continue
            print(f"{name}\t{value}\t{rel}\t{ta:.1f} s + {tb:.1f} s", flush=True)
            rows[name] = {"value": value, "agree": rel, "a_name": case.a_name,
                          "b_name": case.b_name}
            write(rows)
    write(rows)
    if bad:
        sys.exit(f"references not confirmed: {bad}")


def check(cases, rows, args):
    mp.mp.dps = rm.DPS
    rng = random.Random(args.seed)
    known = [c.name for c in cases if c.exists and _current(rows.get(c.name), c)]
    missing = [c.name for c in cases if c.exists and c.name not in known]
    if missing:
        print(f"not cached (run without --check first): {missing}")
    pick = rng.sample(known, max(1, round(args.fraction * len(known))))
    print(f"checking {len(pick)} of {len(known)} cached references with method A")
    bad = []
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for name, a in zip(pick, pool.map(_method_a_text, pick)):
            stored = mp.mpf(rows[name]["value"])
            mp.mp.dps = rm.DPS
            good, text = a
            if not good:
                bad.append(name)
                print(f"FAILED {name}: {text}")
                continue
            rel = abs(mp.mpf(text) - stored) / abs(stored)
            ok = rel <= AGREE
            print(f"{'ok' if ok else 'DIFFERS'}\t{name}\t{mp.nstr(rel, 2)}", flush=True)
            if not ok:
                bad.append(name)
    if bad:
        sys.exit(f"references not confirmed: {bad}")
    print("all confirmed to 28 digits")


def _method_a_text(name):
    try:
        os.nice(19)
    except OSError:
        pass
    try:
        return True, mp.nstr(method(name, "a"), DIGITS + 4)
    except Exception as e:  # noqa: BLE001 - one case's failure is reported, not fatal
        return False, f"{type(e).__name__}: {e}"


if __name__ == "__main__":
    main()
