#!/bin/bash
# A save sheet stays usable after a dialog and its warning came and went over it: with the
# sheet up on a plot window, Run Timing opens from the Controls window, a bad duration brings
# the warning above it; after the warning and the dialog are gone, the sheet takes Escape,
# and (opened again, through the same detour) a click on its Cancel button.
#   sheet_alert.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init sheet_alert "$2"
e2e_start_x
e2e_piriform_start "$1"
plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"

# The save sheet on the plot, then Run Timing from the Controls window with a bad duration:
# the warning, dismissed, and the dialog cancelled. Leaves $sheet up.
sheet_then_warning() {
    e2e_click_content "$plot" 60 60
    e2e_settle
    e2e_key ctrl+s
    sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
    e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
    e2e_shot "$1-sheet"
    e2e_click_controls 92 120
    e2e_key ctrl+t
    dlg=$(e2e_wait_window '^Run Timing$' 10) || e2e_fail "Ctrl+T did not open Run Timing"
    e2e_wait_active "$dlg" || e2e_fail "Run Timing did not get the keyboard"
    e2e_type "0"
    e2e_key Return
    alert=$(e2e_wait_alert) || e2e_fail "no warning for the bad duration"
    e2e_wait_active "$alert" || e2e_fail "the warning did not take the keyboard"
    e2e_settle
    e2e_shot "$1-warning"
    e2e_key Return
    e2e_wait_gone "$alert" 5 || e2e_fail "Return did not dismiss the warning"
    e2e_wait_active "$dlg" || e2e_fail "Run Timing did not get the keyboard back"
    e2e_key Escape
    e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel Run Timing"
    ! _e2e_window_gone "$sheet" || e2e_fail "the save sheet went with the dialog"
    e2e_activate "$plot"  # back to the plot: its sheet takes the keyboard
    e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard back"
    e2e_settle
    e2e_shot "$1-back-to-sheet"
}

sheet_then_warning escape
e2e_key Escape
e2e_wait_gone "$sheet" 5 || { e2e_shot escape-ignored; e2e_fail "Escape did not cancel the save sheet after the warning"; }

sheet_then_warning click
# Cancel is the right-hand button of the sheet's bottom row: its place comes from the
# window's geometry.
e2e_geometry "$sheet"
e2e_click "$sheet" $((E2E_W - 50)) $((E2E_H - 22))
e2e_wait_gone "$sheet" 5 || { e2e_shot click-ignored; e2e_fail "a click on Cancel did not cancel the save sheet after the warning"; }

e2e_run_trial || e2e_fail "no run started after the sheet"
e2e_quit_app
e2e_pass
