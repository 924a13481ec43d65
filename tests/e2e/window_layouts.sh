#!/bin/bash
# Window layouts on a real window manager at one screen size: after start-up, Stack, Tile
# and in Demo Mode no two windows' frames (title bar and borders included) overlap (in
# Demo Mode the plots may cover the Controls window, which then has no strip of its own);
# the zoom (the title bar's maximise button) grows a plot and a second one gives it back
# its size and place; a minimised plot comes back from its Window-menu item. The default
# arrangement's screenshot is also kept as <artifact dir>/default-arrangement-<size>-<window manager>.png.
#   window_layouts.sh <piriform binary> <artifact dir> <width>x<height>
. "$(dirname "$0")/lib.sh"
size="$3"
e2e_init "window_layouts_$size" "$2"
e2e_start_x "${size}x24"
e2e_piriform_start "$1"
e2e_run_trial || e2e_fail "no trial ran"
e2e_settle 1

plots="Piriform Raster|Membrane Potentials|Pyramidal Cells|FBINs|Glomeruli|Mitral Cell Raster|I bias|Pyramidal Cell Spike Counts|Total Rate and Input"
plot_id() { e2e_wait_window "^$1\$" "${2:-5}"; }

# The frame of an X window as the window manager draws it: "left top right bottom"
# (right and bottom exclusive), from the client's place and _NET_FRAME_EXTENTS.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 }
        /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { print x, y, w, h }')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}

# Fails unless the frames of the shown windows matching the regex lie apart and on the
# screen.
frames_apart() {
    local what="$1" regex="$2" list="" id
    for id in $(xdotool search --onlyvisible --name "$regex" 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'IsViewable' || continue
        list="$list$(e2e_window_name "$id")|$(frame_of "$id")"$'\n'
    done
    echo "frames $what:"
    echo -n "$list" | sed 's/^/  /'
    echo -n "$list" | awk -F'|' -v W="${size%x*}" -v H="${size#*x}" '
        { n++; name[n] = $1; split($2, f, " "); l[n] = f[1]; t[n] = f[2]; r[n] = f[3]; b[n] = f[4] }
        END {
            bad = 0
            if (n < 2) { print "only " n " windows"; bad = 1 }
            for (i = 1; i <= n; i++) {
                if (l[i] < 0 || t[i] < 0 || r[i] > W || b[i] > H) { print name[i] " is off the screen"; bad = 1 }
                for (j = i + 1; j <= n; j++)
                    if (l[i] < r[j] && l[j] < r[i] && t[i] < b[j] && t[j] < b[i]) {
                        print name[i] " and " name[j] " overlap"; bad = 1
                    }
            }
            exit bad
        }' || e2e_fail "window frames overlap $what"
}

# A command of the menus, from the Controls window's menu bar (its one menu of menus):
# menu_command <menu's place among the menus> <item's place among its enabled items>.
menu_command() {
    local i top
    e2e_activate "$E2E_CONTROLS"
    top=$(e2e_content_top "$E2E_CONTROLS")
    e2e_click "$E2E_CONTROLS" 20 $((top / 2))
    e2e_settle
    for ((i = 0; i < $1; i++)); do e2e_key Down; done
    e2e_key Right
    for ((i = 1; i < $2; i++)); do e2e_key Down; done
    e2e_key Return
    e2e_settle 1
}
kPlotMenu=5 kWindowMenu=6
kDemoMode=7 kTile=4 kStack=5  # places among the enabled items

frames_apart "after start-up" "^(Controls.*|$plots)\$"
e2e_shot default-arrangement
cp "$E2E_DIR/$(printf '%02d' "$E2E_STEP")-default-arrangement.png" \
    "$2/default-arrangement-$size-$E2E_WM.png"

menu_command $kWindowMenu $kStack
e2e_shot stack
frames_apart "after Stack" "^(Controls.*|$plots)\$"

menu_command $kWindowMenu $kTile
e2e_shot tile
frames_apart "after Tile" "^(Controls.*|$plots)\$"

menu_command $kPlotMenu $kDemoMode
e2e_shot demo-mode
frames_apart "in Demo Mode" "^($plots)\$"
menu_command $kPlotMenu $kDemoMode  # back to the model's arrangement
frames_apart "after Demo Mode" "^(Controls.*|$plots)\$"

# The zoom: the maximise button of the title bar, twice (on openbox its button is clicked:
# iconify, maximise, close at the right end, 16 pixels apart; the other window managers
# get the request their buttons make).
plot=$(plot_id "Pyramidal Cells") || e2e_fail "no Pyramidal Cells window"
title_button() {  # title_button <window> <place from the right: 1 close, 2 maximise, 3 iconify>
    local l t r b
    if [ "$E2E_WM" != openbox ]; then
        case "$2" in 2) e2e_wm_maximise "$1" ;; 3) e2e_wm_minimise "$1" ;; esac
        return
    fi
    read -r l t r b < <(frame_of "$1")
    e2e_click_screen $((r - 13 - 16 * ($2 - 1))) $((t + 10))
}
read -r before_w before_h < <(xwininfo -id "$plot" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
before=$(frame_of "$plot")
title_button "$plot" 2
grown() {
    local w h
    read -r w h < <(xwininfo -id "$plot" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    [ "$w" -gt $((before_w * 2)) ] && [ "$h" -gt "$before_h" ]
}
e2e_wait 5 grown || e2e_fail "the zoom did not grow the plot (was $before, now $(frame_of "$plot"))"
e2e_settle 1
e2e_shot zoomed
zoomed=$(frame_of "$plot")
echo "zoomed: $before -> $zoomed"
# Zoomed out, the frame fills the usable area and leaves the Controls strip free.
frames_apart "zoomed" "^(Controls.*|Pyramidal Cells)\$"
title_button "$plot" 2
back() { [ "$(frame_of "$plot")" = "$before" ]; }
e2e_wait 5 back || e2e_fail "a second zoom did not restore the plot ($before, now $(frame_of "$plot"))"
e2e_shot zoomed-back

# Minimised by its title bar's button, a plot comes back from its Window-menu item: the
# enabled items are the nine commands, then the hidden plots FBINs and I bias and the
# minimised Glomeruli between them.
plot=$(plot_id "Glomeruli") || e2e_fail "no Glomeruli window"
title_button "$plot" 3
gone() { ! xwininfo -id "$plot" | grep -q 'IsViewable'; }
e2e_wait 5 gone || e2e_fail "the iconify button did not minimise the plot"
e2e_shot minimised
menu_command $kWindowMenu 11
viewable() { xwininfo -id "$plot" | grep -q 'IsViewable'; }
e2e_wait 5 viewable || e2e_fail "the Window menu's item did not bring the minimised plot back"
e2e_shot restored
frames_apart "after the restore" "^(Controls.*|$plots)\$"

e2e_app_alive || e2e_fail "the app ended"
e2e_quit_app
e2e_pass
