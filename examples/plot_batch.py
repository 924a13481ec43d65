"""The responses of a piriform-batch run, trial by trial, from its TSV table.

    python3 plot_batch.py TABLE.tsv FIGURE.png

TABLE.tsv comes from `piriform-batch --tsv`: one row per trial.
"""
import sys

import matplotlib

matplotlib.use("Agg")  # pictures only, no window
import matplotlib.pyplot as plt
import pandas

table, figure = sys.argv[1], sys.argv[2]
# round_trip: every double reads back exactly as the program wrote it.
rows = pandas.read_csv(table, sep="\t", float_precision="round_trip")

fig, ax = plt.subplots(figsize=(7, 4))
ax.plot(rows["odor"], rows["active_glomeruli_pct"], "o-", label="% Active Glom.")
ax.plot(rows["odor"], rows["responding_pyramidal_pct"], "s-", label="% Resp. Pyr.")
ax.set_xlabel("odor")
ax.set_ylabel("percent")
ax.set_title(f"{table}: {len(rows)} trials")
ax.legend()
fig.tight_layout()
fig.savefig(figure, dpi=100)
print(rows[["odor", "active_glomeruli_pct", "responding_pyramidal_pct"]].to_string(index=False))
