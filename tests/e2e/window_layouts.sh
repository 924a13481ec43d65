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

kPlotMenu=5 kWindowMenu=6
kDemoMode=7 kTile=4 kStack=5  # places among the enabled items

e2e_frames_apart "after start-up" "^(Controls.*|$plots)\$"
e2e_shot default-arrangement
cp "$E2E_DIR/$(printf '%02d' "$E2E_STEP")-default-arrangement.png" \
    "$2/default-arrangement-$size-$E2E_WM.png"

e2e_menu_command $kWindowMenu $kStack
e2e_shot stack
e2e_frames_apart "after Stack" "^(Controls.*|$plots)\$"

e2e_menu_command $kWindowMenu $kTile
e2e_shot tile
e2e_frames_apart "after Tile" "^(Controls.*|$plots)\$"

e2e_menu_command $kPlotMenu $kDemoMode
e2e_shot demo-mode
e2e_frames_apart "in Demo Mode" "^($plots)\$"
e2e_menu_command $kPlotMenu $kDemoMode  # back to the model's arrangement
e2e_frames_apart "after Demo Mode" "^(Controls.*|$plots)\$"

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
    read -r l t r b < <(e2e_frame_of "$1")
    e2e_click_screen $((r - 13 - 16 * ($2 - 1))) $((t + 10))
}
read -r before_w before_h < <(xwininfo -id "$plot" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
before=$(e2e_frame_of "$plot")
title_button "$plot" 2
grown() {
    local w h
    read -r w h < <(xwininfo -id "$plot" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    [ "$w" -gt $((before_w * 2)) ] && [ "$h" -gt "$before_h" ]
}
e2e_wait 5 grown || e2e_fail "the zoom did not grow the plot (was $before, now $(e2e_frame_of "$plot"))"
e2e_settle 1
e2e_shot zoomed
zoomed=$(e2e_frame_of "$plot")
echo "zoomed: $before -> $zoomed"
# Zoomed out, the frame fills the usable area and leaves the Controls strip free.
e2e_frames_apart "zoomed" "^(Controls.*|Pyramidal Cells)\$"
title_button "$plot" 2
back() { [ "$(e2e_frame_of "$plot")" = "$before" ]; }
e2e_wait 5 back || e2e_fail "a second zoom did not restore the plot ($before, now $(e2e_frame_of "$plot"))"
e2e_shot zoomed-back

# Minimised by its title bar's button, a plot comes back from its Window-menu item: the
# enabled items are the nine commands, then the hidden plots FBINs and I bias and the
# minimised Glomeruli between them.
plot=$(plot_id "Glomeruli") || e2e_fail "no Glomeruli window"
title_button "$plot" 3
gone() { ! xwininfo -id "$plot" | grep -q 'IsViewable'; }
e2e_wait 5 gone || e2e_fail "the iconify button did not minimise the plot"
e2e_shot minimised
e2e_menu_command $kWindowMenu 11
viewable() { xwininfo -id "$plot" | grep -q 'IsViewable'; }
e2e_wait 5 viewable || e2e_fail "the Window menu's item did not bring the minimised plot back"
e2e_shot restored
e2e_frames_apart "after the restore" "^(Controls.*|$plots)\$"

e2e_app_alive || e2e_fail "the app ended"
e2e_quit_app
e2e_pass
