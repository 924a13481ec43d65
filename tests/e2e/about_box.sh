#!/bin/bash
# Help is the last menu; Help > About piriform opens the About box with the
# version, the licence and how to cite; its OK button (a real click) and Escape close it.
# Every window of the app carries the icon and the class the desktop entry names.
#   about_box.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init about_box "$2"
e2e_start_x
e2e_piriform_start "$1"

# The icon (48 px among its sizes) and WM_CLASS on every window the app shows.
windows=$(xdotool search --onlyvisible --class '^piriform$')
[ "$(echo "$windows" | wc -w)" -ge 8 ] || e2e_fail "expected the Controls and plot windows"
for id in $windows; do
    xprop -id "$id" -notype _NET_WM_ICON | grep -q "Icon (48 x 48)" ||
        e2e_fail "window '$(e2e_window_name "$id")' carries no 48 px icon"
    xprop -id "$id" WM_CLASS | grep -q '"piriform"$' ||
        e2e_fail "window '$(e2e_window_name "$id")' has class $(xprop -id "$id" WM_CLASS)"
done

# A plot window's menus are behind its menu button at the content's top-right corner: the
# menu of menus, whose last entry is Help (Up from the top wraps to it).
plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
e2e_geometry "$plot"

open_about() {
    e2e_open_menus "$plot"
    e2e_shot menus-open
    e2e_key Up Right  # the last menu, Help, opened
    e2e_settle
    e2e_shot help-menu-open
    e2e_key Return  # its first item: About piriform
    dlg=$(e2e_wait_window '^About piriform$' 10) || e2e_fail "Help's first item opened no About box"
    e2e_wait_active "$dlg" || e2e_fail "the About box did not take the keyboard"
    e2e_settle 0.5
}

open_about
e2e_shot about-box
e2e_geometry "$dlg"
[ "$E2E_W" -eq 560 ] && [ "$E2E_H" -eq 538 ] || e2e_fail "About box is ${E2E_W}x${E2E_H}"
e2e_click "$dlg" $(e2e_dialog_item 129 1)
e2e_wait_gone "$dlg" 5 || e2e_fail "OK did not close the About box"
e2e_shot after-ok

open_about
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not close the About box"
e2e_app_alive || e2e_fail "the app ended"
e2e_quit_app
e2e_pass
