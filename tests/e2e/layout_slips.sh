#!/bin/bash
# From the start-up layout: Align Windows leaves no time plot behind another; a hidden plot
# shown from the Window menu ("I bias", whose place in the model's arrangement is the spike
# counts') stands where no other window is; the Controls window is titled "Controls" (the
# seed has its own line); Ctrl+W with the Controls window in front hides nothing; a stopped
# trial is marked in the console; the Controls window's close box quits, asking first when
# something changed.
#   layout_slips.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init layout_slips "$2"
e2e_start_x 1280x800x24
e2e_piriform_start "$1"
e2e_settle 1

plots="Piriform Raster|Membrane Potentials|Pyramidal Cells|FBINs|Glomeruli|Mitral Cell Raster|I bias|Pyramidal Cell Spike Counts|Total Rate and Input"
kWindowMenu=6 kArrange=1 kAlign=2 kIBias=11  # I bias: after the nine commands and FBINs

[ "$(e2e_window_name "$E2E_CONTROLS")" = Controls ] ||
    e2e_fail "the Controls window is titled '$(e2e_window_name "$E2E_CONTROLS")'"
# The run at start was stopped in its second trial or later: that trial says so.
grep -qx '(stopped)' "$E2E_CONSOLE" || e2e_fail "the stopped trial is not marked"
[ "$(grep -c -x '(stopped)' "$E2E_CONSOLE")" -eq 1 ] || e2e_fail "more than the stopped trial is marked"
[ "$(grep -A1 -F "$E2E_TRIAL" "$E2E_CONSOLE" | tail -n 1)" = "(stopped)" ] ||
    e2e_fail "the mark does not follow the stopped trial's report"
e2e_shot start-up

e2e_menu_command $kWindowMenu $kAlign
e2e_shot aligned
e2e_frames_apart "after Align" "^(Piriform Raster|Membrane Potentials|Total Rate and Input)\$"

e2e_menu_command $kWindowMenu $kArrange
e2e_frames_apart "after Arrange" "^(Controls|$plots)\$"
e2e_menu_command $kWindowMenu $kIBias
bias=$(e2e_wait_window '^I bias$' 5) || e2e_fail "the Window menu did not show I bias"
e2e_settle 1
e2e_shot i-bias-shown
e2e_frames_apart "with I bias shown" "^(Controls|$plots)\$"

# Ctrl+W (Hide Window) with the Controls window in front: no plot goes.
shown=$(e2e_count_windows "^($plots)\$")
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+w
e2e_settle 1
[ "$(e2e_count_windows "^($plots)\$")" -eq "$shown" ] ||
    e2e_fail "Ctrl+W in the Controls window hid a plot"
e2e_app_alive || e2e_fail "the app ended"

# The close box of the Controls window (the window manager's close request): the layout
# changed, so the program asks about the session first; Don't Save ends it.
wmctrl -i -c "$E2E_CONTROLS"
e2e_wait 10 _e2e_app_ended_or_asks || e2e_fail "the Controls window's close box did nothing"
if ! _e2e_app_ended; then
    _e2e_dont_save
    e2e_wait 15 _e2e_app_ended || e2e_fail "Don't Save did not end the app"
fi
wait "$E2E_APP_PID"
status=$?
_e2e_untrack "$E2E_APP_PID"
[ "$status" -eq 0 ] || e2e_fail "the app ended with status $status"
e2e_pass
