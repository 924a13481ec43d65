#!/bin/sh
# Every example of examples/ runs from a scratch folder of its own with the programs just
# built, ends with status 0 and makes its figures: each a picture of more than one colour.
#   examples_test.sh <program dir> <examples dir>
set -eu
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# picture <file>: a PNG picture, not empty, not of one colour.
picture() {
    [ -s "$1" ] || fail "$1 is missing or empty"
    file "$1" | grep -q "PNG image data" || fail "$1 is not a PNG picture: $(file "$1")"
    colours=$(identify -format '%k' "$1") || fail "$1 does not read"
    [ "$colours" -gt 1 ] || fail "$1 is of one colour"
}

# example <script> <figures...>
example() {
    script=$1
    shift
    dir="$scratch/${script%.sh}"
    mkdir "$dir"
    status=0
    (cd "$dir" && PIRIFORM_BIN="$bin" sh "$examples/$script") >"$dir.out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$dir.out" >&2
        fail "$script ended with status $status"
    fi
    for f in "$@"; do picture "$dir/$f"; done
    echo "$script: ok ($*)"
}

example batch.sh responses.png no-ffi-plots/0-piriform-raster.png \
    no-ffi-plots/8-total-rate-and-input.png
[ "$(ls "$scratch/batch/no-ffi-plots" | wc -l)" -eq 9 ] || fail "batch.sh did not draw the nine plots"
grep -q "^5	14.19	18.04$" "$scratch/batch.out" || fail "batch.sh's table lacks odor 5: $(cat "$scratch/batch.out")"
example records.sh trial1.png
grep -Eq "^/trial_0*2/v/trace +Dataset \{10, 3001(/Inf)?\}$" "$scratch/records.out" ||
    fail "records.sh: no traces of 10 cells over 3001 steps: $(cat "$scratch/records.out")"
example sweep.sh sweep-gm2p.png sweep/summary-responding_pyramidal_pct.png
[ "$(tail -n +2 "$scratch/sweep/sweep/results.tsv" | wc -l)" -eq 30 ] || fail "sweep.sh: not 30 rows"
echo "examples passed"
