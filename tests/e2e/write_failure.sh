#!/bin/bash
# A save or a print to a file that cannot be written says which file and why: the warning
# carries the path and the reason under "Can't write file" (a wider, taller alert), the
# program goes on. The save goes under a regular file (no folder can be made there,
# whoever runs the test), the print to the full device.
#   write_failure.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init write_failure "$2"
e2e_start_x
e2e_piriform_start "$1"
plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
out="$E2E_DIR/out"
mkdir -p "$out"
echo "not a folder" >"$out/plain"

front_plot() { e2e_click_content "$plot" 60 60; e2e_settle; }

# The warning for a failed write: shown with its detail, taking the keyboard; Return
# dismisses it and nothing was written.
expect_write_warning() {
    local alert
    alert=$(e2e_wait_detail_alert 15) || { e2e_shot "$1-no-alert"; e2e_fail "no warning with a detail for the failed $1"; }
    e2e_wait_active "$alert" || e2e_fail "the $1 warning did not take the keyboard"
    e2e_geometry "$alert"
    echo "the $1 warning is $E2E_W x $E2E_H"
    [ "$E2E_W" -gt 274 ] || e2e_fail "the $1 warning was not widened for its detail ($E2E_W)"
    e2e_settle
    e2e_shot "$1-warning"
    e2e_key Return
    e2e_wait_gone "$alert" 5 || e2e_fail "Return did not dismiss the $1 warning"
}

# Save under a regular file.
front_plot
e2e_key ctrl+s
sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_type_path "$out/plain/glomeruli.txt"
e2e_shot save-typed
e2e_key Return
expect_write_warning save
[ "$(cat "$out/plain")" = "not a folder" ] || e2e_fail "the failed save changed the file in its path"

# Print to a PDF on a full disk (the full device: the print sheet's own check of the
# name passes, the write finds no room); the sheet asks before replacing what is there.
front_plot
e2e_key ctrl+p
sheet=$(e2e_wait_window '^Print$' 10) || e2e_fail "Ctrl+P did not open the print sheet"
e2e_wait_active "$sheet" || e2e_fail "the print sheet did not get the keyboard"
e2e_key Tab Tab
e2e_key ctrl+a
e2e_type_path "/dev/full"
e2e_shot print-typed
e2e_key Return
e2e_settle 1
e2e_shot print-question
if [ "$(e2e_count_windows '^Print$')" -gt 1 ]; then e2e_key alt+y; fi
expect_write_warning print
e2e_wait_gone "$sheet" 5 || e2e_fail "the print sheet stayed up"

e2e_run_trial || e2e_fail "no run started after the failed writes"
e2e_quit_app
e2e_pass
