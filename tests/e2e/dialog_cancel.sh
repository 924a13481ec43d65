#!/bin/bash
# A dialog after a refused OK: its warning is dismissed, then Escape, the close box and
# Cancel each leave the dialog at once (no warning again) with every value as before it
# opened; the field the warning names is the one selected (typing replaces it); a number
# field with anything but blanks after its number ("2,5", "1.5x") is refused, not cut. In
# Slider Limits a maximum lowered under the slider's value is refused naming the value.
#   dialog_cancel.sh <piriform binary> <artifact dir> adjust_plot|slider_limits
. "$(dirname "$0")/lib.sh"
which="$3"
e2e_init "dialog_cancel_$which" "$2"
e2e_start_x
e2e_piriform_start "$1"

replace_field() {  # click into a field, select all of it, type
    e2e_click "$dlg" $(e2e_dialog_item "$dlg_id" "$1")
    e2e_key ctrl+a
    e2e_type "$2"
}
field_text() {  # the text of a field, through the clipboard
    e2e_click "$dlg" $(e2e_dialog_item "$dlg_id" "$1")
    e2e_key ctrl+a ctrl+c
    e2e_settle 0.2
    e2e_clipboard
}
open_dialog() {
    e2e_activate "${plot:-$E2E_CONTROLS}"
    e2e_key "$key"
    dlg=$(e2e_wait_window "$title" 10) || e2e_fail "$key did not open the dialog"
    e2e_settle
}
refused() {  # refused <what>: Return brings a warning, which Return dismisses
    e2e_key Return
    alert=$(e2e_wait_alert) || e2e_fail "no warning for $1"
    e2e_shot "warning-$2"
    e2e_key Return
    e2e_wait_gone "$alert" 5 || e2e_fail "Return did not dismiss the warning"
    e2e_wait_active "$dlg" || e2e_fail "the dialog did not get the keyboard back"
}
leaves() {  # leaves <how>: the dialog goes at once, with no warning
    e2e_wait_gone "$dlg" 5 || e2e_fail "$1 after a refused OK did not close the dialog"
    e2e_settle 0.5
    ! e2e_find_alert || e2e_fail "$1 after a refused OK brought the warning back"
}
expect_field() {  # expect_field <item> <text> <why>
    local got
    got=$(field_text "$1")
    [ "$got" = "$2" ] || e2e_fail "field $1 shows '$got', not '$2': $3"
}

case "$which" in
adjust_plot)
    title='^Adjust Plot$' key=ctrl+j dlg_id=130
    plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
    limit=11 old=30  # the right limit of the glomeruli map: 0 to 30
    open_dialog
    replace_field $limit "2,5"
    refused "a comma in a number" comma
    # The warning named the field: it is selected, so typing replaces it.
    e2e_type "3.5x"
    refused "a number with a letter after it" letter
    wmctrl -i -c "$dlg"  # the close box
    leaves "the close box"
    open_dialog
    expect_field $limit $old "a refused value was kept"
    replace_field 7 "1"  # the left limit
    replace_field $limit "1"
    refused "equal limits" equal
    e2e_key Escape
    leaves Escape
    open_dialog
    expect_field $limit $old "the refused value was kept"
    e2e_type "20 "  # blanks after a number are fine
    e2e_key Return
    e2e_wait_gone "$dlg" 5 || e2e_fail "a good value did not close the dialog"
    open_dialog
    expect_field $limit 20 "OK did not take the value"
    ;;
slider_limits)
    title='^Slider Limits$' key=ctrl+l dlg_id=132
    max=15 min=17 value=7 old=10  # slider 2 (gP2P: 0 to 10, at 0.25); slider 0's value (c: 1.5)
    open_dialog
    replace_field $max "0.2"
    replace_field $min "0.2"
    refused "equal ends" equal
    e2e_click "$dlg" $(e2e_dialog_item $dlg_id 2)  # Cancel
    leaves Cancel
    open_dialog
    expect_field $max $old "the refused value was kept"
    replace_field $max "0.2"
    replace_field $min "0.2"
    refused "equal ends" again
    # The warning's field is slider 2's maximum: typing replaces it.
    e2e_type "7"
    e2e_shot corrected
    e2e_key Return
    e2e_wait_gone "$dlg" 5 || e2e_fail "the corrected maximum did not close the dialog"
    ! e2e_find_alert || e2e_fail "the corrected maximum was refused (another field was selected)"
    open_dialog
    expect_field $max 7 "OK did not take the corrected maximum"
    replace_field $value "2.5x"
    refused "a number with a letter after it" letter
    e2e_key Escape
    leaves Escape
    open_dialog
    expect_field $value 1.5 "Escape kept a value"
    # A maximum under the value: the warning selects the value, and typing replaces it.
    replace_field 5 "1"
    refused "a maximum below the value" below
    e2e_type "0.5"
    e2e_key Return
    e2e_wait_gone "$dlg" 5 || e2e_fail "a value within the new ends did not close the dialog"
    ! e2e_find_alert || e2e_fail "the corrected value was refused (another field was selected)"
    open_dialog
    expect_field 5 1 "OK did not take the lowered maximum"
    expect_field $value 0.5 "OK did not take the value within it"
    ;;
*) e2e_fail "unknown dialog $which" ;;
esac
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not close the dialog"
e2e_run_trial || e2e_fail "no run after the dialog"
e2e_shot after-run
e2e_quit_app
e2e_pass
