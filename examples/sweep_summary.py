"""The summary of a piriform sweep: the responding pyramidal cells against one swept
parameter, averaged over the seeds and trials of each value, with the spread.

    python3 sweep_summary.py RESULTS.tsv PARAMETER FIGURE.png

RESULTS.tsv is the results.tsv of `piriform-sweep --out DIR`; PARAMETER the name given to
--param. Prints the table that the figure draws.
"""
import sys

import matplotlib

matplotlib.use("Agg")  # pictures only, no window
import matplotlib.pyplot as plt
import pandas

results, name, figure = sys.argv[1], sys.argv[2], sys.argv[3]
rows = pandas.read_csv(results, sep="\t", float_precision="round_trip")


def column(rows, name):
    """The column of the parameter: its own name, or the name after a prefix."""
    if name in rows.columns:
        return name
    ends = [c for c in rows.columns if c.endswith(("." + name, "_" + name, ":" + name))]
    if len(ends) != 1:
        sys.exit(f"{results} has no single column for {name}: {list(rows.columns)}")
    return ends[0]


x = column(rows, name)
summary = rows.groupby(x)["responding_pyramidal_pct"].agg(["count", "mean", "std"])
fig, ax = plt.subplots(figsize=(6, 4))
ax.errorbar(summary.index, summary["mean"], yerr=summary["std"], fmt="o-", capsize=3)
ax.set_xlabel(f"{name} (mV)")
ax.set_ylabel("% Resp. Pyr. (mean ± sd)")
ax.set_title(f"{results}: {len(rows)} trials")
fig.tight_layout()
fig.savefig(figure, dpi=100)
print(f"{name}\ttrials\tmean\tsd")
for value, r in summary.iterrows():
    print(f"{value:g}\t{int(r['count'])}\t{r['mean']:.2f}\t{r['std']:.2f}")
