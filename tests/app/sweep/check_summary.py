#!/usr/bin/env python3
"""Checks a sweep's summary.tsv against pandas' own mean, std and sem of results.tsv
grouped by the grid's columns (sweep_test.cpp, SummaryAgreesWithPandasAndDrawsEveryColumn).

usage: check_summary.py RESULTS.tsv SUMMARY.tsv KEY [KEY ...]
"""
import math
import sys

import pandas

results_path, summary_path, keys = sys.argv[1], sys.argv[2], sys.argv[3:]
results = pandas.read_csv(results_path, sep="\t", float_precision="round_trip")
summary = pandas.read_csv(summary_path, sep="\t", float_precision="round_trip")
measures = ["active_glomeruli_pct", "responding_pyramidal_pct", "pyramidal_spikes",
            "fbin_spikes", "ffin_spikes", "mitral_spikes", "wall_s"]
failures = []
expected_columns = keys + ["n"] + [m + s for m in measures for s in ("_mean", "_sd", "_sem")]
if list(summary.columns) != expected_columns:
    failures.append("columns %s" % list(summary.columns))
groups = results.groupby(keys, sort=False)
if len(summary) != groups.ngroups:
    failures.append("%d rows for %d grid points" % (len(summary), groups.ngroups))


def same(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return abs(a - b) <= 1e-9 * max(1.0, abs(b))


for i, (key, rows) in enumerate(groups):
    key = key if isinstance(key, tuple) else (key,)
    row = summary.iloc[i]
    if tuple(row[k] for k in keys) != tuple(key):
        failures.append("row %d is %s, not %s" % (i, [row[k] for k in keys], key))
    if row["n"] != len(rows):
        failures.append("%s: n %s, not %d" % (key, row["n"], len(rows)))
    for m in measures:
        for suffix, want in (("_mean", rows[m].mean()), ("_sd", rows[m].std()),
                             ("_sem", rows[m].sem())):
            if not same(float(row[m + suffix]), float(want)):
                failures.append("%s %s%s: %r, pandas %r" % (key, m, suffix, row[m + suffix], want))

if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
print("%d grid points agree with pandas" % len(summary))
