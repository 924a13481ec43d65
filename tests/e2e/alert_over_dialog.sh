#!/bin/bash
# A warning raised by a dialog's check shows above the dialog and takes a real click, then
# Return and Escape; the dialog stays open with the field to correct selected (typing replaces
# it), closes when the value is right, opens again and cancels by Escape; a run starts
# afterwards.
#   alert_over_dialog.sh <piriform binary> <artifact dir> run_timing|slider_limits|adjust_plot|
#                        parameters
. "$(dirname "$0")/lib.sh"
which="$3"
e2e_init "alert_over_$which" "$2"
e2e_start_x
e2e_piriform_start "$1"

dialog_open() { ! _e2e_window_gone "$dlg"; }
replace_field() {  # click into a field, select all of it, type
    e2e_click "$dlg" $(e2e_dialog_item "$dlg_id" "$1")
    e2e_key ctrl+a
    e2e_type "$2"
}

case "$which" in
run_timing)
    title='^Run Timing$' key=ctrl+t dlg_id=131
    bad() { e2e_type "-1"; }  # the duration field is selected when the dialog opens
    fix="0.3"                 # "-10.3" if the field were not selected: warned again
    ;;
slider_limits)
    title='^Slider Limits$' key=ctrl+l dlg_id=132
    bad() { e2e_type "25"; replace_field 9 "25"; }  # slider 1: maximum = minimum
    fix="-25"                                        # "25-25" reads as 25: warned again
    ;;
adjust_plot)
    title='^Adjust Plot$' key=ctrl+j dlg_id=130
    bad() { e2e_type "1"; replace_field 11 "1"; }  # left limit = right limit
    fix="-1"
    plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
    ;;
parameters)
    title='^Parameters$' key=ctrl+e dlg_id=133
    bad() { e2e_type "abc"; }  # the first value is selected when the dialog opens
    fix="1.5"                  # "abc1.5" if the field were not selected: refused again
    ;;
*) e2e_fail "unknown dialog $which" ;;
esac

open_dialog() {
    e2e_activate "${plot:-$E2E_CONTROLS}"
    e2e_key "$key"
    dlg=$(e2e_wait_window "$title" 10) || e2e_fail "$key did not open the dialog"
    e2e_settle
}

open_dialog
e2e_shot dialog-open
bad
e2e_key Return
alert=$(e2e_wait_alert) || e2e_fail "no alert for the bad value"
e2e_wait_active "$alert" || e2e_fail "the alert did not take the keyboard"
e2e_settle
e2e_shot alert-over-dialog
[ "$(e2e_window_name "$alert")" = piriform ] || e2e_fail "the alert's title does not name the program"
e2e_click "$alert" 137 36
e2e_wait_gone "$alert" 5 || e2e_fail "a click inside the alert did not dismiss it"
dialog_open || e2e_fail "the dialog closed with a bad value"
e2e_wait_active "$dlg" || e2e_fail "the dialog did not get the keyboard back"
e2e_shot after-click

# Return is the dialog's OK again: the same value, the same warning, dismissed by Return.
e2e_key Return
alert=$(e2e_wait_alert) || e2e_fail "the dialog did not take Return after the alert"
e2e_shot alert-again
e2e_key Return
e2e_wait_gone "$alert" 5 || e2e_fail "Return did not dismiss the alert"
dialog_open || e2e_fail "the dialog closed with a bad value"
e2e_wait_active "$dlg" || e2e_fail "the dialog did not get the keyboard back"

# And once more, dismissed by Escape.
e2e_key Return
alert=$(e2e_wait_alert) || e2e_fail "the dialog did not take Return after the alert"
e2e_key Escape
e2e_wait_gone "$alert" 5 || e2e_fail "Escape did not dismiss the alert"
dialog_open || e2e_fail "the dialog closed with a bad value"
e2e_wait_active "$dlg" || e2e_fail "the dialog did not get the keyboard back"

# The field to correct is selected: typing replaces it and OK closes the dialog.
e2e_type "$fix"
e2e_shot corrected
e2e_key Return
e2e_wait_gone "$dlg" 5 || e2e_fail "the corrected value did not close the dialog"
! e2e_find_alert || e2e_fail "an alert is left after the dialog"

open_dialog
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel the dialog"
e2e_run_trial || e2e_fail "no run started after the dialog"
e2e_shot after-run
e2e_quit_app
e2e_pass
