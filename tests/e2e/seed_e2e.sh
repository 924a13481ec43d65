#!/bin/bash
# A run in the desktop program can be made again: with --seed the first trials print the
# same console lines as piriform-batch with that seed; the seed shows in the Controls
# window's title and on standard error. Command-line settings act as the
# user's settings before the first run (button 4 off: a fixed odor, the "Odor" parameter).
#   seed_e2e.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
batch="$(dirname "$1")/piriform-batch"
e2e_init seed "$2"
e2e_start_x

expected="$E2E_DIR/batch.txt"
"$batch" --seed 12345 --trials 3 >"$expected" 2>"$E2E_DIR/batch-stderr.txt" ||
    e2e_fail "piriform-batch failed"
[ "$(wc -l <"$expected")" -eq 10 ] || e2e_fail "piriform-batch printed $(wc -l <"$expected") lines"

e2e_start_app "$1" --seed 12345 --echo-console
e2e_wait_console "$E2E_TRIAL" 3 180 || e2e_fail "three trials did not complete"
controls=$(e2e_wait_window '^Controls$') || e2e_fail "no Controls window titled Controls"
e2e_shot first-trials
head -n 10 "$E2E_CONSOLE" | cmp -s - "$expected" ||
    e2e_fail "the GUI's first trials differ from piriform-batch: $(head -n 10 "$E2E_CONSOLE" | diff - "$expected")"
grep -qx 'piriform: seed 12345' "$E2E_STDERR" || e2e_fail "the seed is not on standard error"

e2e_activate "$controls"
e2e_quit_app

# Settings from the command line before the first run: a fixed odor 42 from the start.
: >"$E2E_CONSOLE"
e2e_start_app "$1" --seed 7 --button 4=off --param Odor=42 --echo-console
e2e_wait_console "$E2E_TRIAL" 1 180 || e2e_fail "the first trial did not complete"
[ "$(sed -n 2p "$E2E_CONSOLE")" = "Odor = 42" ] || e2e_fail "the first trial ran $(sed -n 2p "$E2E_CONSOLE")"
controls=$(e2e_wait_window '^Controls$') || e2e_fail "no Controls window"
grep -qx 'piriform: seed 7' "$E2E_STDERR" || e2e_fail "seed 7 is not on standard error"
e2e_shot settings
e2e_quit_app

# A table overflows (the mitral raster at a high background rate): the desktop program and
# piriform-batch, with pictures and without, print the same lines, the report included.
overflow="--seed 77 --button 1=on --param MBackground=15"
# shellcheck disable=SC2086
"$batch" $overflow >"$E2E_DIR/overflow-batch.txt" 2>/dev/null || e2e_fail "piriform-batch failed"
mkdir -p "$E2E_DIR/overflow-plots"
# shellcheck disable=SC2086
"$batch" $overflow --plots "$E2E_DIR/overflow-plots" >"$E2E_DIR/overflow-batch-plots.txt" 2>/dev/null ||
    e2e_fail "piriform-batch --plots failed"
grep -qx 'OVERFLOW' "$E2E_DIR/overflow-batch.txt" || e2e_fail "piriform-batch reported no overflow"
cmp -s "$E2E_DIR/overflow-batch.txt" "$E2E_DIR/overflow-batch-plots.txt" ||
    e2e_fail "--plots changed the console: $(diff "$E2E_DIR/overflow-batch.txt" "$E2E_DIR/overflow-batch-plots.txt")"
: >"$E2E_CONSOLE"
# shellcheck disable=SC2086
e2e_start_app "$1" $overflow --echo-console
lines=$(wc -l <"$E2E_DIR/overflow-batch.txt")
e2e_wait_console '^size = ' 1 180 || e2e_fail "the desktop program reported no overflow"
e2e_shot overflow
head -n "$lines" "$E2E_CONSOLE" | cmp -s - "$E2E_DIR/overflow-batch.txt" ||
    e2e_fail "the desktop program's console differs: $(head -n "$lines" "$E2E_CONSOLE" | diff - "$E2E_DIR/overflow-batch.txt")"
e2e_quit_app
e2e_pass
