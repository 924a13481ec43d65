#!/bin/bash
# A modal dialog is a dialog of the window it was opened from (the window manager's dialog
# type, transient for that window), and one minimised anyway comes back at once with the
# keyboard: Escape closes it, and Ctrl+Q then quits.
#   dialog_minimise.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init "dialog_minimise" "$2"
e2e_start_x
e2e_piriform_start "$1"

plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
e2e_activate "$plot"
e2e_key ctrl+j
dlg=$(e2e_wait_window '^Adjust Plot$' 10) || e2e_fail "Ctrl+J did not open Adjust Plot"
e2e_wait_active "$dlg" || e2e_fail "Adjust Plot did not get the keyboard"
e2e_shot dialog
e2e_wm_minimise "$dlg"
viewable() { xwininfo -id "$dlg" 2>/dev/null | grep -q 'IsViewable'; }
e2e_settle 1
e2e_wait 5 viewable || e2e_fail "the minimised dialog did not come back"
e2e_wait_active "$dlg" || e2e_fail "the dialog that came back did not get the keyboard"
e2e_shot back
xprop -id "$dlg" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
    e2e_fail "the dialog is not of the dialog type: $(xprop -id "$dlg" _NET_WM_WINDOW_TYPE)"
owner=$(xprop -id "$dlg" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[ -n "$owner" ] && [ "$((owner))" -eq "$plot" ] ||
    e2e_fail "the dialog is not transient for the Glomeruli window ($plot): '$owner'"

e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not close the dialog that came back"
e2e_quit_app
e2e_pass
