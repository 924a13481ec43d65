#!/usr/bin/env python3
"""Reads a record of piriform-batch --record-format sonata with h5py and checks it against
the rules of SONATA's spike files (a group per population under /spikes with node_ids and
timestamps, timestamps in ms, sorted as the sorting attribute says), against the TSV of the
run and against the default record of the same run (batch_test.cpp,
SonataRecordFollowsTheSpikeFileLayout).

usage: read_sonata.py SONATA.h5 RECORD.h5 FILE.tsv
"""
import csv
import sys

import h5py
import numpy

sonata_path, record_path, tsv_path = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(tsv_path, newline="") as f:
    rows = list(csv.DictReader(f, delimiter="\t"))
counts = {"pyramidal": "pyramidal_spikes", "fbin": "fbin_spikes", "ffin": "ffin_spikes",
          "mitral": "mitral_spikes"}

with h5py.File(sonata_path, "r") as s, h5py.File(record_path, "r") as r:
    check(sorted(s.keys()) == ["spikes", "trials"], "groups %s" % sorted(s.keys()))
    check(sorted(s["spikes"].keys()) == sorted(counts), "populations %s" % list(s["spikes"]))
    trials = s["trials"]
    check(list(trials["trial"][()]) == [int(row["trial"]) for row in rows], "trials table")
    start, end = trials["start_ms"][()], trials["end_ms"][()]
    check(trials["start_ms"].attrs["units"] == "ms" and trials["end_ms"].attrs["units"] == "ms",
          "trial bounds in ms")
    check(start[0] == 0 and (start[1:] == end[:-1]).all() and (end > start).all(),
          "trials follow each other: %s %s" % (start, end))
    for name, group in s["spikes"].items():
        # The layout's rules.
        check(isinstance(group, h5py.Group), "%s is a group" % name)
        check(group.attrs.get("sorting") == "by_time", "%s sorting %r" % (name,
                                                                         group.attrs.get("sorting")))
        ids, stamps = group["node_ids"], group["timestamps"]
        check(ids.dtype == numpy.uint64, "%s node_ids %s" % (name, ids.dtype))
        check(stamps.dtype == numpy.float64, "%s timestamps %s" % (name, stamps.dtype))
        check(stamps.attrs.get("units") == "ms", "%s units %r" % (name, stamps.attrs.get("units")))
        ids, stamps = ids[()], stamps[()]
        check(len(ids) == len(stamps), "%s lengths" % name)
        check((numpy.diff(stamps) >= 0).all(), "%s sorted by time" % name)
        # The run: per trial the TSV's counts, and the same events as the default record.
        first = int(r["populations"][name].attrs["first"])
        last = int(r["populations"][name].attrs["last"])
        check(len(ids) == 0 or int(ids.max()) <= last - first, "%s node ids in range" % name)
        events = "input" if name == "mitral" else "spikes"
        for k, row in enumerate(rows):
            inside = (stamps >= start[k]) & (stamps < end[k])
            check(int(inside.sum()) == int(row[counts[name]]),
                  "%s trial %d: %d spikes, TSV %s" % (name, k + 1, inside.sum(), row[counts[name]]))
            g = r["trial_%04d" % (k + 1)][events]
            cell, time = g["cell"][()], g["time"][()]
            mine = (cell >= first) & (cell <= last)
            check((ids[inside] + first == cell[mine]).all(), "%s trial %d cells" % (name, k + 1))
            check(numpy.allclose(stamps[inside] - start[k], time[mine] * 1000, rtol=0,
                                 atol=1e-9), "%s trial %d times" % (name, k + 1))

if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
print("%d trials in the SONATA layout" % len(rows))
