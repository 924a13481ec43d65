#!/bin/sh
# A record of two trials: every spike, the mitral input delivered and the membrane
# potentials of cells 0-3, PyrPlot and cells 10000-10004 (FBINs) at every step, in HDF5,
# then a raster and the traces of its first trial drawn with Python.
# PIRIFORM_BIN names the folder of the programs when they are not on the PATH.
set -eu
PATH="${PIRIFORM_BIN:+$PIRIFORM_BIN:}$PATH"
here=$(dirname "$0")

piriform-batch --seed 1 --trials 2 --record trials.h5 --record-v 10000-10004 --tsv trials.tsv \
    > console.txt
# The layout: each trial a group of datasets, with its size (spikes, input, cells x steps).
h5ls -r trials.h5
/usr/bin/python3 "$here/plot_record.py" trials.h5 trial1.png
