#!/bin/bash
# The user manual's screenshots, made by the program itself on a 1280 x 800 screen with
# seed 1 and one trial per run, so that a picture in the manual cannot drift from what the
# program shows: the desktop after the first trial, the Controls window, the plots, the
# Help and File menus, a plot's right-click menu, the dialogs, and the desktop after a trial without
# recurrent excitation (the tutorial's second exercise), and a paper figure made by
# piriform-batch. Each picture goes to
# <images dir>/<name>.png (and, numbered, to the artifacts).
#   manual_screens.sh <piriform binary> <artifact dir> <images dir>
E2E_WM=openbox  # the pictures show one desktop, whatever the environment says
. "$(dirname "$0")/lib.sh"
e2e_init manual_screens "$2"
images="$3"
mkdir -p "$images"
e2e_start_x 1280x800x24
e2e_piriform_start_once "$1" --seed 1
grep -qx 'piriform: seed 1' "$E2E_STDERR" || e2e_fail "the run is not of seed 1"

# keep <name> [window id]: the screen (or the window's content) as <images dir>/<name>.png.
keep() {
    e2e_shot "$1"
    local shot="$E2E_DIR/$(printf '%02d' "$E2E_STEP")-$1.png"
    if [ -n "${2:-}" ]; then import -window "$2" "$images/$1.png" 2>/dev/null; else cp "$shot" "$images/$1.png"; fi
    [ -s "$images/$1.png" ] || e2e_fail "no picture $1"
}
# keep_area <name> <x> <y> <w> <h>: a part of the screen.
keep_area() {
    e2e_shot "$1"
    convert "$E2E_DIR/$(printf '%02d' "$E2E_STEP")-$1.png" -crop "$4x$5+$2+$3" +repage "$images/$1.png" ||
        e2e_fail "could not crop $1"
}

keep desktop
keep controls "$E2E_CONTROLS"
for plot in "Piriform Raster:raster" "Membrane Potentials:potentials" "Pyramidal Cells:pyramidal" \
    "Glomeruli:glomeruli" "Mitral Cell Raster:mitral" "Pyramidal Cell Spike Counts:spike-counts" \
    "Total Rate and Input:rates"; do
    id=$(e2e_wait_window "^${plot%%:*}\$" 5) || e2e_fail "no ${plot%%:*} window"
    keep "plot-${plot##*:}" "$id"
done

# A plot window's menu button opens the menu of menus; Help is the last (Up wraps to it).
raster=$(e2e_wait_window '^Piriform Raster$') || e2e_fail "no raster window"
e2e_open_menus "$raster"
e2e_key Up Right
e2e_settle 0.5
e2e_geometry "$raster"
keep_area help-menu $((E2E_X + E2E_W - 220)) "$E2E_Y" 480 260
e2e_key Escape Escape
e2e_settle 0.5
# File, the first menu, with the session commands.
e2e_open_menus "$raster"
e2e_key Down Right
e2e_settle 0.5
keep_area file-menu $((E2E_X + E2E_W - 220)) "$E2E_Y" 680 380
e2e_key Escape Escape
e2e_settle 0.5

# The right-click menu of a plot.
e2e_popup_by xdotool mousemove --window "$raster" 120 200 click 3
e2e_settle 0.5
keep_area context-menu $((E2E_X + 60)) $((E2E_Y + 120)) 420 380
e2e_key Escape
e2e_settle 0.5

# The dialogs, by their keys from the Controls window, closed with Escape (Cancel).
dialog() {  # dialog <key> <title> <name>
    e2e_activate "$E2E_CONTROLS"
    e2e_key "$1"
    local dlg
    dlg=$(e2e_wait_window "^$2\$" 10) || e2e_fail "$1 opened no $2 dialog"
    e2e_wait_active "$dlg" || e2e_fail "the $2 dialog did not take the keyboard"
    e2e_settle 0.5
    keep "$3" "$dlg"
    e2e_key Escape
    e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not close the $2 dialog"
}
dialog ctrl+e Parameters parameters
dialog ctrl+t "Run Timing" run-timing
dialog ctrl+l "Slider Limits" slider-limits
# The adjust dialog of the raster: a double-click in the plot.
e2e_activate "$raster"
xdotool mousemove --window "$raster" 120 200 click --repeat 2 --delay 80 1
dlg=$(e2e_wait_window '^Adjust Plot$' 10) || e2e_fail "a double-click opened no Adjust Plot dialog"
e2e_settle 0.5
keep adjust-plot "$dlg"
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not close the adjust dialog"

# The tutorial's second exercise from a fresh start: "No Recurrent" (button 2) from the
# command line, the first trial.
e2e_activate "$E2E_CONTROLS"
e2e_quit_app
e2e_piriform_start_once "$1" --seed 1 --button 2=on
grep -qx "% Resp. Pyr. = 25.73" "$E2E_CONSOLE" || e2e_fail "the first trial without recurrence is not the tutorial's"
keep no-recurrent

e2e_app_alive || e2e_fail "the app ended"
e2e_activate "$E2E_CONTROLS"
e2e_quit_app

# A paper figure of the Glomeruli plot, as piriform-batch --plot-style paper makes it
# (the scripting chapter), from the same seed.
figures="$E2E_DIR/figures"
"$(dirname "$1")/piriform-batch" --seed 1 --plot-style paper --plot-size 720x540 \
    --plots "$figures" >/dev/null || e2e_fail "piriform-batch made no paper figures"
cp "$figures/4-glomeruli.png" "$images/figure-paper.png" || e2e_fail "no paper figure"
e2e_pass
