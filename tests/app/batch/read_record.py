#!/usr/bin/env python3
"""Reads a trial record of piriform-batch with h5py and checks it against the TSV of the
same run: the counts per population, the order of the events, the traces, the
attributes (batch_test.cpp, RecordAgreesWithTheTsvAndChangesNoResult).

usage: read_record.py FILE.h5 FILE.tsv EXTRA_CELLS(comma-separated)
"""
import csv
import sys

import h5py
import numpy

record_path, tsv_path, extra = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(tsv_path, newline="") as f:
    rows = list(csv.DictReader(f, delimiter="\t"))
trial_columns = ["trial", "odor", "active_glomeruli_pct", "responding_pyramidal_pct",
                 "pyramidal_spikes", "fbin_spikes", "ffin_spikes", "mitral_spikes"]

with h5py.File(record_path, "r") as f:
    # Trial groups zero-padded, so that their names sort in trial order.
    groups = sorted(k for k in f.keys() if k != "populations")
    check(groups == ["trial_%04d" % (k + 1) for k in range(len(rows))], "groups %s" % groups)
    populations = {name: (int(g.attrs["first"]), int(g.attrs["last"]), g.attrs["events"])
                   for name, g in f["populations"].items()}
    check(populations == {"pyramidal": (0, 9999, "spikes"), "fbin": (10000, 11224, "spikes"),
                          "ffin": (11225, 12449, "spikes"), "mitral": (0, 22499, "input")},
          "populations %s" % populations)
    root = f.attrs
    for name, text in rows[0].items():
        if name in trial_columns or name == "wall_s":
            continue
        value = root[name]
        if name == "version":
            check(value == text, "version %r vs %r" % (value, text))
        else:
            check(float(value) == float(text), "root %s %r vs %r" % (name, value, text))
    dt, duration = float(root["dt"]), float(root["duration"])
    traced_expected = sorted(set([0, 1, 2, 3, int(float(root["param_PyrPlot"]))] +
                                 [int(c) for c in extra.split(",") if c]))
    for k, row in enumerate(rows):
        g = f["trial_%04d" % (k + 1)]
        for name, units in (("spikes/time", "s"), ("input/time", "s"), ("v/trace", "mV")):
            check(g[name].attrs.get("units") == units, "%s units %r" % (name,
                                                                    g[name].attrs.get("units")))
            check(g[name].compression == "gzip" and g[name].shuffle, "%s compressed" % name)
        for name in trial_columns:
            check(float(g.attrs[name]) == float(row[name]),
                  "trial %d %s %r vs %r" % (k + 1, name, g.attrs[name], row[name]))
        cell, time = g["spikes/cell"][()], g["spikes/time"][()]
        check(cell.dtype == numpy.int32 and time.dtype == numpy.float64, "spike types")
        check(int((cell < 10000).sum()) == int(row["pyramidal_spikes"]), "pyramidal count")
        check(int(((cell >= 10000) & (cell < 11225)).sum()) == int(row["fbin_spikes"]),
              "fbin count")
        check(int((cell >= 11225).sum()) == int(row["ffin_spikes"]), "ffin count")
        check(int(cell.max()) < 12450 and int(cell.min()) >= 0, "cells in range")
        order = numpy.lexsort((cell, time))
        check((order == numpy.arange(len(cell))).all(), "spikes sorted by time, then cell")
        check(len(numpy.unique(numpy.stack([time, cell]), axis=1)[0]) == len(cell),
              "a cell fires at most once a step")
        icell, itime = g["input/cell"][()], g["input/time"][()]
        check(len(icell) == int(row["mitral_spikes"]) and len(itime) == len(icell),
              "input count %d vs %s" % (len(icell), row["mitral_spikes"]))
        check((numpy.lexsort((icell, itime)) == numpy.arange(len(icell))).all(),
              "input sorted by time, then cell")
        check(int(icell.max()) < 22500 and int(icell.min()) >= 0, "mitral cells in range")
        check(0 <= time.min() and time.max() < duration, "spike times inside the trial")
        vcell, trace = g["v/cell"][()], g["v/trace"][()]
        check(list(vcell) == traced_expected, "traced cells %s" % list(vcell))
        steps = int(round(duration / dt)) + 1
        check(trace.dtype == numpy.float32, "trace type %s" % trace.dtype)
        check(trace.shape == (len(vcell), steps), "trace shape %s, %d steps" % (trace.shape,
                                                                               steps))
        check(trace.min() >= -75 and trace.max() <= -50, "potentials between -75 and -50 mV")
        # A traced cell that fires is reset to -65 mV in that step.
        for row_index, c in enumerate(vcell):
            for t in time[cell == c]:
                step = int(round(t / dt))
                check(trace[row_index, step] == -65.0,
                      "cell %d at %g: %g, not -65" % (c, t, trace[row_index, step]))

if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
print("%d trials agree with the TSV" % len(rows))
