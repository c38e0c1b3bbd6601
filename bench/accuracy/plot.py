#!/usr/bin/python3
"""Draws docs/accuracy.png: the true error of the trapezoid value and of the
extrapolated value, with quadint's estimates of them, against the counts, for a smooth
family and one with kinks (cases.py, references.tsv). Runs a built quadint-cli, as
run.py does.

    /usr/bin/python3 bench/accuracy/plot.py [--cli PATH] [--out docs/accuracy.png]
"""

import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases as cs  # noqa: E402
import run  # noqa: E402

COUNTS = [16, 32, 64, 128, 256, 512, 1024, 2048]
SHOWN = ["gaussian/quadrilateral/0", "continuous/quadrilateral/0"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.environ.get("QUADINT_CLI", "build/cli/quadint-cli"))
    ap.add_argument("--out", default="docs/accuracy.png")
    args = ap.parse_args()
    refs = run.load_references()
    by_name = {c.name: c for c in cs.all_cases()}
    fig, axes = plt.subplots(1, 2, figsize=(11, 4.3), sharey=True)
    for ax, name in zip(axes, SHOWN):
        rows = run.fixed_runs(args.cli, [by_name[name]], refs, COUNTS, 2)
        n = [r["n"] for r in rows]
        ax.loglog(n, [r["t_err"] for r in rows], "o-", color="C0", label="trapezoid: true error")
        ax.loglog(n, [r["t_est"] for r in rows], "s--", color="C0", mfc="none",
                  label="trapezoid: estimate")
        xs = [r for r in rows if r["x_est"] is not None]
        if xs:
            ax.loglog([r["n"] for r in xs], [r["x_err"] for r in xs], "o-", color="C3",
                      label="extrapolated: true error")
            ax.loglog([r["n"] for r in xs], [r["x_est"] for r in xs], "s--", color="C3",
                      mfc="none", label="extrapolated: estimate")
        case = by_name[name]
        ax.set_title(f"{case.family.replace('_', ' ')} on the {case.region_name}", fontsize=11)
        ax.set_xlabel("counts (XCount = YCount)")
        ax.set_xticks(COUNTS, [str(c) for c in COUNTS])
        ax.grid(True, which="major", alpha=0.3)
    axes[0].set_ylabel("absolute error")
    axes[0].legend(fontsize=8, loc="lower left")
    fig.tight_layout()
    fig.savefig(args.out, dpi=110)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
