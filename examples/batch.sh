#!/bin/sh
# A few trials of piriform-batch with a table of the results and pictures of the plots.
# Run it in a folder of your own; PIRIFORM_BIN names the folder of the programs when
# they are not on the PATH (e.g. build-release/app).
set -eu
PATH="${PIRIFORM_BIN:+$PIRIFORM_BIN:}$PATH"

# Five trials, one odor after the other (Step Odor), with seed 1: the same numbers on
# every machine. The console goes to console.txt, one row per trial to batch.tsv.
piriform-batch --seed 1 --trials 5 --tsv batch.tsv > console.txt

# The same with feed-forward inhibition off (button 3), and the nine plots of its last
# trial as PNG pictures at 800 x 600.
piriform-batch --seed 1 --trials 5 --button 3=on --tsv no-ffi.tsv \
    --plots no-ffi-plots --plot-size 800x600 > no-ffi-console.txt

# The responding pyramidal cells of each trial, side by side (column 4 of the table).
echo "odor	default	no_ffi"
paste batch.tsv no-ffi.tsv | awk -F'\t' -v n="$(head -n 1 batch.tsv | awk -F'\t' '{ print NF }')" \
    'NR > 1 { print $2 "\t" $4 "\t" $(n + 4) }'
ls no-ffi-plots
/usr/bin/python3 "$(dirname "$0")/plot_batch.py" batch.tsv responses.png
