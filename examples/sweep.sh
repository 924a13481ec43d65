#!/bin/sh
# A small local sweep: gM2P from 5 to 25 in steps of 5, seeds 1 to 3, two trials each
# (15 tasks of piriform-batch side by side on the cores), then its summary figure.
# Running it again resumes: the finished tasks are kept.
# PIRIFORM_BIN names the folder of the programs when they are not on the PATH.
set -eu
PATH="${PIRIFORM_BIN:+$PIRIFORM_BIN:}$PATH"
here=$(dirname "$0")

piriform-sweep --param gM2P=5:25:5 --seeds 1-3 --trials 2 --out sweep 2> sweep.log
ls sweep
# One row per trial of every task; the summary averages them per value of gM2P.
/usr/bin/python3 "$here/sweep_summary.py" sweep/results.tsv gM2P sweep-gm2p.png
