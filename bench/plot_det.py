#!/usr/bin/python3
"""Draws DET curves (false rejections against false acceptances, normal-deviate axes) from the
score file of recognition_eval --scores, one curve per recogniser.

    bench/plot_det.py SCORES.csv OUT.png [--title TEXT]

Every run has its own threshold (the adaptive recogniser fixes one per enrolment), so the curve
sweeps one offset over all runs' scores relative to their thresholds: offset 0 is each run's
own decision, marked as the recogniser's operating point; the equal error rate is where the
curve crosses the diagonal. Needs python3-matplotlib (scripts/install-deps.sh).
"""
import argparse
import csv
import sys
from statistics import NormalDist

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

# The axes' range: rates nearer 0 or 1 have no place on normal-deviate axes.
LOW, HIGH = 0.002, 0.95
TICKS = [0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.4, 0.6, 0.8, 0.9]
COLOURS = {"specified": "#c0392b", "adaptive": "#1f5fa8", "adaptive strict": "#2e8b57"}
_normal = NormalDist()


def probit(p):
    p = np.clip(np.asarray(p, dtype=float), 1e-9, 1 - 1e-9)
    return np.vectorize(_normal.inv_cdf, otypes=[float])(p)


def inverse_probit(z):
    return np.vectorize(_normal.cdf, otypes=[float])(np.asarray(z, dtype=float))


def read_scores(path):
    """{recogniser: {"genuine": (margins, accepted), "impostor": (...)}} in file order."""
    found = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            kind = found.setdefault(row["recogniser"], {"genuine": ([], []), "impostor": ([], [])})
            margins, accepted = kind[row["typist"]]
            margins.append(float(row["score"]) - float(row["threshold"]))
            accepted.append(row["accepted"] == "1")
    return found


def det_curve(genuine, impostor):
    """FAR and FRR when a test is accepted from offset t on, for every offset that matters."""
    genuine = np.sort(genuine)
    impostor = np.sort(impostor)
    offsets = np.unique(np.concatenate([genuine, impostor, [np.inf]]))
    frr = np.searchsorted(genuine, offsets, side="left") / len(genuine)
    far = 1.0 - np.searchsorted(impostor, offsets, side="left") / len(impostor)
    return far, frr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scores")
    parser.add_argument("output")
    parser.add_argument("--title", default="DET curves of the recognisers")
    args = parser.parse_args()
    try:
        found = read_scores(args.scores)
    except (OSError, KeyError, ValueError) as error:
        sys.exit(f"plot_det: cannot read {args.scores}: {error}")
    if not found:
        sys.exit(f"plot_det: no scores in {args.scores}")

    fig, ax = plt.subplots(figsize=(7.0, 5.8), dpi=100)
    # The scales first: setting one resets its axis' ticks.
    ax.set_xscale("function", functions=(probit, inverse_probit))
    ax.set_yscale("function", functions=(probit, inverse_probit))
    for axis in (ax.xaxis, ax.yaxis):
        axis.set_major_locator(matplotlib.ticker.FixedLocator(TICKS))
        axis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda p, _: f"{100 * p:g}%"))
        axis.set_minor_locator(matplotlib.ticker.NullLocator())
    ax.plot([LOW, HIGH], [LOW, HIGH], color="0.6", linewidth=0.8, linestyle="--",
            label="FRR = FAR")
    for name, kinds in found.items():
        genuine, genuine_accepted = (np.array(v) for v in kinds["genuine"])
        impostor, impostor_accepted = (np.array(v) for v in kinds["impostor"])
        if len(genuine) == 0 or len(impostor) == 0:
            print(f"plot_det: {name} has no genuine or no impostor scores; left out", file=sys.stderr)
            continue
        colour = COLOURS.get(name, None)
        far, frr = det_curve(genuine, impostor)
        eer_at = np.argmin(np.abs(far - frr))
        eer = (far[eer_at] + frr[eer_at]) / 2
        line, = ax.plot(far, frr, color=colour, linewidth=1.8,
                        label=f"{name}: pooled EER {100 * eer:.1f} %")
        op_far = impostor_accepted.mean()
        op_frr = 1.0 - genuine_accepted.mean()
        ax.plot([op_far], [op_frr], marker="o", markersize=8, color=line.get_color(),
                markeredgecolor="black", linestyle="none",
                label=f"{name} at its threshold: FAR {100 * op_far:.1f} %, FRR {100 * op_frr:.1f} %")
    ax.set_xlim(LOW, HIGH)
    ax.set_ylim(LOW, HIGH)
    ax.set_xlabel("false acceptance rate (impostor tests accepted)")
    ax.set_ylabel("false rejection rate (user's tests refused)")
    ax.set_title(args.title, fontsize=11)
    ax.grid(True, which="major", color="0.88", linewidth=0.7)
    ax.legend(loc="lower left", fontsize=8.5, framealpha=0.95)
    fig.tight_layout()
    try:
        fig.savefig(args.output)
    except OSError as error:
        sys.exit(f"plot_det: cannot write {args.output}: {error}")


if __name__ == "__main__":
    main()
