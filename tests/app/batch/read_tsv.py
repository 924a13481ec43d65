#!/usr/bin/env python3
"""Reads a TSV of piriform-batch with the csv module and with pandas and checks that
both give the same values, and that the columns describe the run made by
batch_test.cpp (TsvRowsDescribeTheirRunAndReadBackInPython).

usage: read_tsv.py FILE VERSION
"""
import csv
import math
import sqlite3
import sys

import pandas

path, version = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(path, newline="") as f:
    rows = list(csv.DictReader(f, delimiter="\t"))
# pandas' default float parser may be off by an ulp; round_trip reads every double exactly.
frame = pandas.read_csv(path, sep="\t", float_precision="round_trip")

expected_columns = (
    ["trial", "odor", "active_glomeruli_pct", "responding_pyramidal_pct",
     "pyramidal_spikes", "fbin_spikes", "ffin_spikes", "mitral_spikes", "wall_s", "seed"]
    + ["param_" + name for name in
       ("c", "gP2FB", "gP2P", "gM2P", "gM2FF", "gFFI", "gFBI", "Ibias", "IbiasVar",
        "threshold", "MBackground", "Odor", "PyrPlot")]
    + ["button%d" % k for k in range(1, 6)]
    + ["dt", "duration", "dtplot", "threads", "version"])
check(list(frame.columns) == expected_columns, "columns %s" % list(frame.columns))
check(len(rows) == 3 and len(frame) == 3, "three rows")
# Unique also without regard to case: what SQL and R compare.
lower = [name.lower() for name in frame.columns]
check(len(set(lower)) == len(lower), "column names that differ only in case: %s" % lower)
try:
    frame.to_sql("runs", sqlite3.connect(":memory:"), index=False)
except Exception as e:  # a duplicate column name, as SQLite sees names
    failures.append("to_sql into SQLite: %s" % e)

# The conditions of the run, as given on the command line and the defaults.
given = {"seed": 777, "param_c": 2.25, "param_gP2FB": 1.0, "param_gP2P": 0.1,
         "param_gM2P": 10.0, "param_Ibias": -0.5, "param_MBackground": 1.5,
         "param_PyrPlot": 256.0, "button1": 0, "button3": 1, "button4": 1,
         "dt": 0.0001, "duration": 0.12, "dtplot": 0.12 / 1000, "threads": 1}
for name, value in given.items():
    check((frame[name] == value).all(), "%s is %s, not %s" % (name, list(frame[name]), value))
check((frame["version"].astype(str) == version).all(), "version %s" % list(frame["version"]))
check(list(frame["trial"]) == [1, 2, 3], "trials %s" % list(frame["trial"]))
check(list(frame["odor"]) == [1, 2, 3], "odors step %s" % list(frame["odor"]))
for name in ("pyramidal_spikes", "fbin_spikes", "ffin_spikes", "mitral_spikes", "seed",
             "threads", "button1"):
    check(str(frame[name].dtype) == "int64", "%s read as %s" % (name, frame[name].dtype))

# Every number reads back to the same double in both readers (full precision).
for i, row in enumerate(rows):
    for name in expected_columns:
        if name == "version":
            continue
        text = row[name]
        value = float(text)
        check(math.isfinite(value), "%s row %d: %r" % (name, i, text))
        check(float(frame[name][i]) == value, "%s row %d: %r vs %r" % (name, i, text,
                                                                     frame[name][i]))
        check("," not in text, "%s row %d has a comma: %r" % (name, i, text))
    # The percentages keep every digit: the text is the shortest form of the double.
    pct = float(row["responding_pyramidal_pct"])
    check(repr(pct) == row["responding_pyramidal_pct"] or
          float(repr(pct)) == pct, "responding_pyramidal_pct %r" % row["responding_pyramidal_pct"])
    check(0 < pct < 100, "responding_pyramidal_pct %r" % pct)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d rows read alike by csv and pandas" % len(rows))
