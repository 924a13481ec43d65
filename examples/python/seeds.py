#!/usr/bin/env python3
"""Twenty seeds of the piriform network: a raster of one trial, the PSTH of the pyramidal
cells over all twenty, and a tuning curve of "% Resp. Pyr." against gM2P.

Each seed is a network of its own, built in a worker process (a process builds one
network), and the workers share the machine's cores. Writes raster.png, psth.png and
tuning.png into the working folder.

usage: python3 seeds.py [SEEDS=20]
"""
import multiprocessing
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy

import piriform

SEEDS = range(1, 1 + (int(sys.argv[1]) if len(sys.argv) > 1 else 20))
GM2P = [2.5, 5, 10, 20, 40]  # mV per mitral spike


def spikes_of(seed):
    """One trial of seed: its row and its spikes (cells, times in s)."""
    res = piriform.Network(seed=seed, threads=1).run(trials=1, record=True)
    cell, time = res.spikes(1)
    return res.trials[0], cell, time


def responding(task):
    """'% Resp. Pyr.' of one trial of seed at gM2P."""
    gm2p, seed = task
    res = piriform.Network(seed=seed, params={"gM2P": gm2p}, threads=1).run(trials=1)
    return res.trials[0]["responding_pyramidal_pct"]


def pool():
    # One task per process ("fork": the workers start from this process as it is).
    return multiprocessing.get_context("fork").Pool(maxtasksperchild=1)


if __name__ == "__main__":
    with pool() as p:
        runs = p.map(spikes_of, SEEDS)
        tasks = [(g, s) for g in GM2P for s in SEEDS[:5]]
        tuning = numpy.array(p.map(responding, tasks)).reshape(len(GM2P), -1)

    row, cell, time = runs[0]
    fig, ax = plt.subplots(figsize=(8, 5))
    ax.plot(time, cell, ",k")
    ax.set(xlabel="time (s)", ylabel="cell", title="Seed %d, odor %d" % (row["seed"], row["odor"]))
    ax.axvline(0.1, color="tab:red", lw=0.8)  # the odor's onset
    ax.set_xlim(0, 0.3)
    fig.savefig("raster.png", dpi=150)

    bins = numpy.arange(0, 0.3 + 0.005, 0.005)  # 5 ms
    pyramidal = [t[c < 10000] for _, c, t in runs]
    counts = sum(numpy.histogram(t, bins)[0] for t in pyramidal)
    rate = counts / (len(runs) * 10000 * 0.005)  # spikes per cell per second
    fig, ax = plt.subplots(figsize=(8, 4))
    ax.stairs(rate, bins)
    ax.set(xlabel="time (s)", ylabel="rate (spikes/s per cell)",
           title="Pyramidal cells, %d seeds" % len(runs))
    fig.savefig("psth.png", dpi=150)

    fig, ax = plt.subplots(figsize=(6, 4))
    sem = tuning.std(axis=1, ddof=1) / numpy.sqrt(tuning.shape[1])
    ax.errorbar(GM2P, tuning.mean(axis=1), yerr=sem, marker="o", capsize=3)
    ax.set(xlabel="gM2P (mV per mitral spike)", ylabel="% Resp. Pyr.",
           title="%d seeds per point" % tuning.shape[1])
    fig.savefig("tuning.png", dpi=150)
    print("wrote raster.png, psth.png, tuning.png")
