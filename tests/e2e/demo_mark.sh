#!/bin/bash
# Demo Mode carries a check mark in the Plot menu while it is on: the open Plot menu looks
# different in Demo Mode, and as before once Demo Mode is off again.
#   demo_mark.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init demo_mark "$2"
e2e_start_x 1280x800x24
e2e_piriform_start "$1"
kPlotMenu=5 kDemoMode=7

# The program's open pop-up windows (menus), one id a line.
popups() {
    local id
    for id in $(xdotool search --onlyvisible --class '^piriform$' 2>/dev/null); do
        xwininfo -id "$id" -all 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
    done
}
# The Plot menu opened from the Controls window's Menu (at its first item), as a picture:
# the pop-up that Right opened beside the menu of menus.
plot_menu_picture() {
    local top id before best=""
    e2e_activate "$E2E_CONTROLS"
    top=$(e2e_content_top "$E2E_CONTROLS")
    e2e_click "$E2E_CONTROLS" 20 $((top / 2))
    e2e_settle
    for ((i = 0; i < kPlotMenu; i++)); do e2e_key Down; done
    before=$(popups)
    e2e_key Right
    e2e_settle 1
    for id in $(popups); do grep -qx "$id" <<<"$before" || best=$id; done
    [ -n "$best" ] || e2e_fail "Right opened no Plot menu"
    e2e_shot "plot-menu-$1"
    import -window "$best" "$E2E_DIR/plot-menu-$1.png" || e2e_fail "no picture of the menu"
    e2e_key Escape Escape
    e2e_settle
}
# In the column of the marks (the menu's edges, which its neighbours shade, aside).
differing_pixels() {
    local a b
    a=$(mktemp --suffix=.png -p "$E2E_DIR") b=$(mktemp --suffix=.png -p "$E2E_DIR")
    convert "$E2E_DIR/plot-menu-$1.png" -gravity NorthWest -crop 40x10000+4+4 +repage "$a"
    convert "$E2E_DIR/plot-menu-$2.png" -gravity NorthWest -crop 40x10000+4+4 +repage "$b"
    compare -metric AE "$a" "$b" null: 2>&1
}

plot_menu_picture off
e2e_menu_command $kPlotMenu $kDemoMode
plot_menu_picture on
e2e_menu_command $kPlotMenu $kDemoMode
plot_menu_picture off-again
on=$(differing_pixels off on)
again=$(differing_pixels off off-again)
echo "pixels that differ: Demo Mode on $on, off again $again"
[ "$on" != 0 ] || e2e_fail "the Plot menu shows no mark for Demo Mode"
[ "$again" = 0 ] || e2e_fail "the Plot menu keeps a mark after Demo Mode ended ($again pixels)"
e2e_quit_app
e2e_pass
