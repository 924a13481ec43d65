"""A raster and the membrane-potential traces of one trial of a piriform record.

    python3 plot_record.py RECORD.h5 FIGURE.png [TRIAL]

RECORD.h5 comes from `piriform-batch --record` (or File > Export Trial Record in the
desktop program); TRIAL is the trial's number (default 1).
"""
import sys

import h5py
import matplotlib

matplotlib.use("Agg")  # pictures only, no window
import matplotlib.pyplot as plt
import numpy as np

record, figure = sys.argv[1], sys.argv[2]
trial = int(sys.argv[3]) if len(sys.argv) > 3 else 1

with h5py.File(record, "r") as f:
    dt = f.attrs["dt"]
    # The trial's group by its "trial" attribute, whatever its name's zero padding.
    t = next(g for name, g in f.items() if name.startswith("trial_") and g.attrs["trial"] == trial)
    cell, time = t["spikes/cell"][()], t["spikes/time"][()]
    traced, traces = t["v/cell"][()], t["v/trace"][()]
    odor = t.attrs["odor"]

# Cells 0-9999 are pyramidal cells, 10000-11224 FBINs, 11225-12449 FFINs.
populations = [("pyramidal", cell < 10000, "k"),
               ("FBIN", (cell >= 10000) & (cell < 11225), "b"),
               ("FFIN", cell >= 11225, "g")]
fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 7), sharex=True)
for name, mask, colour in populations:
    top.plot(time[mask], cell[mask], ".", ms=1, color=colour, label=f"{name} ({mask.sum()} spikes)")
top.set_ylabel("cell")
top.set_title(f"{record}: trial {trial}, odor {odor}")
top.legend(loc="upper left", markerscale=8)
steps = np.arange(traces.shape[1]) * dt
for k, (c, v) in enumerate(zip(traced, traces)):
    bottom.plot(steps, v + 80 * k, lw=0.7, label=f"cell {c}")
bottom.set_xlabel("time (s)")
bottom.set_ylabel("membrane potential (mV, 80 mV apart)")
fig.tight_layout()
fig.savefig(figure, dpi=100)
for name, mask, _ in populations:
    print(f"{name}: {mask.sum()} spikes")
