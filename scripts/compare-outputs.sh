#!/bin/sh
# Compares what two builds of piriform-batch leave behind for a table of seeds and
# settings at 1, 2 and 8 threads: the console (byte for byte), the TSV and the --record
# HDF5 file (everything but the wall time and the program's version, which differ
# between any two runs or builds). Used to check that a change of structure changes no
# result.
#
#   scripts/compare-outputs.sh [--plots] OLD/piriform-batch NEW/piriform-batch
#
# With --plots every case is also run with pictures, and the nine pictures are compared
# byte for byte too: PNG and SVG, each in the screen and the paper style, and PDF (without
# its creation date). The console of a run with pictures must be that of the run without.
#
# Exit status 0 when every case matches; 1 with the cases that differ.
set -u
plots=0
if [ "${1:-}" = "--plots" ]; then
    plots=1
    shift
fi
old=$1
new=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The TSV without its wall_s and version columns.
strip_tsv() {
    awk -F'\t' 'BEGIN { OFS = "\t" }
        NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "wall_s" || $i == "version") skip[i] = 1 }
        { line = ""; for (i = 1; i <= NF; ++i) if (!(i in skip)) line = line $i OFS; print line }' "$1"
}
# The HDF5 file as text without the wall_s and version attributes.
dump_h5() {
    h5dump "$1" | sed 1d | awk '
        skipping && $0 == indent "}" { skipping = 0; next }
        skipping { next }
        /ATTRIBUTE "(wall_s|version)" \{/ { match($0, /^ */); indent = substr($0, 1, RLENGTH); skipping = 1; next }
        { print }'
}

failed=0
cases=0
while read -r name args; do
    [ -z "$name" ] && continue
    for threads in 1 2 8; do
        cases=$((cases + 1))
        for side in old new; do
            eval "bin=\$$side"
            # shellcheck disable=SC2086
            "$bin" $args --threads "$threads" --tsv "$scratch/$side.tsv" \
                --record "$scratch/$side.h5" >"$scratch/$side.txt" 2>"$scratch/$side.err"
            echo "status $?" >>"$scratch/$side.txt"
            strip_tsv "$scratch/$side.tsv" >"$scratch/$side.tsv.txt"
            dump_h5 "$scratch/$side.h5" >"$scratch/$side.h5.txt"
        done
        for part in txt tsv.txt h5.txt; do
            if ! cmp -s "$scratch/old.$part" "$scratch/new.$part"; then
                echo "differs: $name, $threads threads: ${part%.txt}"
                failed=1
            fi
        done
        [ "$plots" = 1 ] || continue
        for kind in png:screen png:paper svg:screen svg:paper pdf:screen; do
            format=${kind%:*}
            style=${kind#*:}
            for side in old new; do
                eval "bin=\$$side"
                rm -rf "$scratch/$side.plots"
                mkdir "$scratch/$side.plots"
                # shellcheck disable=SC2086
                "$bin" $args --threads "$threads" --plots "$scratch/$side.plots" \
                    --plot-format "$format" --plot-style "$style" \
                    >"$scratch/$side.plots.txt" 2>"$scratch/$side.plots.err"
                echo "status $?" >>"$scratch/$side.plots.txt"
                # A PDF names the moment it was made; nothing else in it may differ.
                for f in "$scratch/$side.plots"/*.pdf; do
                    [ -e "$f" ] || continue
                    sed -i 's|/CreationDate (D:[0-9Z]*)|/CreationDate ()|' "$f"
                done
            done
            if ! cmp -s "$scratch/old.plots.txt" "$scratch/new.plots.txt" ||
                ! cmp -s "$scratch/old.txt" "$scratch/new.plots.txt"; then
                echo "differs: $name, $threads threads: console with $format $style pictures"
                failed=1
            fi
            if [ "$(ls "$scratch/new.plots" | wc -l)" != 9 ] ||
                ! diff -r "$scratch/old.plots" "$scratch/new.plots" >/dev/null; then
                echo "differs: $name, $threads threads: $format $style pictures"
                failed=1
            fi
        done
    done
done <<'TABLE'
default        --seed 1 --trials 2 --duration 0.1
overflow       --seed 77 --trials 2 --param MBackground=15
no-recurrent   --seed 12345 --trials 2 --button 2=on --duration 0.2
strong-input   --seed 4242 --trials 3 --param gM2P=20 --param Odor=1 --duration 0.15 --dt 0.0002
traced         --seed 9 --trials 1 --record-v 0,100,12000-12010 --dtplot 0.005
TABLE

what="console, TSV and record"
[ "$plots" = 1 ] && what="$what, and the pictures"
[ "$failed" = 0 ] && echo "all $cases cases match: $what"
exit "$failed"
