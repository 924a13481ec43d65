#!/bin/bash
# File > Export Trial Record… saves the last trial's record: the File menu of a plot
# window (behind its menu button), the item above Quit, the save sheet with "trial-record.h5", a typed path and Return;
# the file read back with h5py holds one trial whose counts are the console's trial.
#   trial_record_e2e.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init trial_record "$2"
e2e_start_x
e2e_piriform_start "$1" --seed 4242
target="$E2E_DIR/exported.h5"
rm -f "$target"
e2e_run_trial  # one whole trial ("Once") after the run stopped at start

plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
e2e_open_menus "$plot"
e2e_shot menus-open
e2e_key Down Right  # File, at its first item
e2e_settle
e2e_shot file-menu-open
e2e_key Up Up Return  # above Quit, the last item: Export Trial Record…
sheet=$(e2e_wait_window '^Export Trial Record$' 10) || e2e_fail "Export Trial Record… opened no save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not take the keyboard"
e2e_settle 0.5
e2e_shot save-sheet
e2e_key ctrl+a
e2e_type_path "$target"
e2e_key Return
e2e_wait 10 test -s "$target" || e2e_fail "no record was written to $target"
e2e_shot saved

# The console's last trial is the one in the file.
pyr=$(grep '^% Resp. Pyr.' "$E2E_CONSOLE" | tail -n 1)
/usr/bin/python3 - "$target" >"$E2E_DIR/check.txt" 2>&1 <<'PY' || e2e_fail "the record does not read back: $(cat "$E2E_DIR/check.txt")"
import sys, h5py
f = h5py.File(sys.argv[1], "r")
trials = [k for k in f.keys() if k != "populations"]
assert len(trials) == 1 and trials[0].startswith("trial_"), list(f.keys())
g = f[trials[0]]
assert int(g.attrs["trial"]) == int(trials[0][len("trial_"):]), (trials, g.attrs["trial"])
assert int(f.attrs["seed"]) == 4242, f.attrs["seed"]
assert int((g["spikes/cell"][()] < 10000).sum()) == int(g.attrs["pyramidal_spikes"])
assert len(g["input/cell"]) == int(g.attrs["mitral_spikes"]) > 0
assert g["v/trace"].shape[0] == 5
print("%.4g" % g.attrs["responding_pyramidal_pct"])
PY
want=$(printf '%s' "$pyr" | sed 's/.*= //')
got=$(cat "$E2E_DIR/check.txt")
[ "$got" != 0 ] || e2e_fail "the exported trial is not the whole trial just run"
[ "$got" = "$want" ] || e2e_fail "the record's trial has $got % responding, the console's last $want"
e2e_activate "$plot"
e2e_quit_app
e2e_pass
