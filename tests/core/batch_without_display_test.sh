#!/bin/sh
# piriform-batch without --plots runs on the core alone: with no display, Qt's plugin
# folders empty and a platform that does not exist (which would end any program that
# starts Qt), a short run succeeds and writes the same TSV (but the wall time) and the
# same console as a run in the ordinary environment.
#
#   batch_without_display_test.sh PIRIFORM-BATCH
set -u
batch=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/no-plugins"
fail() { echo "FAIL: $*"; exit 1; }

args="--seed 77 --trials 2 --duration 0.2 --threads 2"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen "$batch" $args --tsv "$scratch/normal.tsv" >"$scratch/normal.txt" \
    2>"$scratch/normal.err" || fail "the ordinary run failed: $(cat "$scratch/normal.err")"
# shellcheck disable=SC2086
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform \
    QT_QPA_PLATFORM_PLUGIN_PATH="$scratch/no-plugins" QT_PLUGIN_PATH="$scratch/no-plugins" \
    "$batch" $args --tsv "$scratch/bare.tsv" >"$scratch/bare.txt" 2>"$scratch/bare.err" ||
    fail "the run without display or plugins failed: $(cat "$scratch/bare.err")"

# The TSV without its wall_s column.
strip() {
    awk -F'\t' 'BEGIN { OFS = "\t" } NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "wall_s") w = i }
        { $w = ""; print }' "$1"
}
[ "$(wc -l <"$scratch/bare.tsv")" -eq 3 ] || fail "the TSV holds no header and two rows"
strip "$scratch/normal.tsv" >"$scratch/normal.cut"
strip "$scratch/bare.tsv" >"$scratch/bare.cut"
cmp -s "$scratch/normal.cut" "$scratch/bare.cut" || {
    diff "$scratch/normal.cut" "$scratch/bare.cut"
    fail "the TSVs differ"
}
cmp -s "$scratch/normal.txt" "$scratch/bare.txt" || fail "the consoles differ"
echo "ok: the same TSV and console without display, plugins or platform"
