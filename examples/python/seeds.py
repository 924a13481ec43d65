#!/usr/bin/env python3
"""Twenty seeds of the piriform network: a raster of one trial, the PSTH of the pyramidal
cells over all twenty, and a tuning curve of "% Resp. Pyr." against gM2P.

Writes raster.png, psth.png and tuning.png into the working folder.

usage: python3 seeds.py [SEEDS=20]
"""
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy

import piriform

SEEDS = range(1, 1 + (int(sys.argv[1]) if len(sys.argv) > 1 else 20))
GM2P = [2.5, 5, 10, 20, 40]  # mV per mitral spike

# One recorded trial per seed: its row and its spikes (cells, times in s).
runs = []
for seed in SEEDS:
    res = piriform.Network(seed=seed).run(trials=1, record=True)
    runs.append((res.trials[0], *res.spikes(1)))

row, cell, time = runs[0]
fig, ax = plt.subplots(figsize=(8, 5))
ax.plot(time, cell, ",k")
ax.axvline(0.1, color="tab:red", lw=0.8)  # the odor's onset
ax.set(xlabel="time (s)", ylabel="cell", xlim=(0, 0.3),
       title="Seed %d, odor %d" % (row["seed"], row["odor"]))
fig.savefig("raster.png", dpi=150)

bins = numpy.arange(0, 0.3 + 0.005, 0.005)  # 5 ms
counts = sum(numpy.histogram(t[c < 10000], bins)[0] for _, c, t in runs)
rate = counts / (len(runs) * 10000 * 0.005)  # spikes per cell per second
fig, ax = plt.subplots(figsize=(8, 4))
ax.stairs(rate, bins)
ax.set(xlabel="time (s)", ylabel="rate (spikes/s per cell)",
       title="Pyramidal cells, %d seeds" % len(runs))
fig.savefig("psth.png", dpi=150)

# '% Resp. Pyr.' (the rows' responding_pyramidal_pct) over a small grid.
tuning = numpy.array([[piriform.Network(seed=s, params={"gM2P": g}).run().trials[0]
                       ["responding_pyramidal_pct"] for s in SEEDS[:5]] for g in GM2P])
sem = tuning.std(axis=1, ddof=1) / numpy.sqrt(tuning.shape[1])
fig, ax = plt.subplots(figsize=(6, 4))
ax.errorbar(GM2P, tuning.mean(axis=1), yerr=sem, marker="o", capsize=3)
ax.set(xlabel="gM2P (mV per mitral spike)", ylabel="% Resp. Pyr.",
       title="%d seeds per point" % tuning.shape[1])
fig.savefig("tuning.png", dpi=150)
print("wrote raster.png, psth.png, tuning.png")
