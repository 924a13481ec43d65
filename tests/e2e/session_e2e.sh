#!/bin/bash
# A session saved and opened again: parameters, a button, the run timing, slider limits,
# a plot's limits, a window's place and another's minimised state changed; Save Session
# As…; Quit; started with the file, everything is back (the dialogs' fields, the button,
# the window's frame by xwininfo, the minimised window), the Controls window names the
# session, and the first trial's console lines are those of piriform-batch --session with
# the same file.
# With a locale (de_DE for a decimal comma) the program runs in it: the file keeps its
# decimal points and the dialogs read and show theirs.
#   session_e2e.sh <piriform binary> <artifact dir> [<lang>_<TERRITORY>]
. "$(dirname "$0")/lib.sh"
e2e_init "session${3:+_$3}" "$2"
if [ -n "${3:-}" ]; then
    e2e_make_locale "$3" UTF-8
    unset LC_ALL LC_NUMERIC
    export LANG="$3.UTF-8"
fi
batch="$(dirname "$1")/piriform-batch"
file="$E2E_DIR/lesson1.piriform"
e2e_start_x
e2e_piriform_start "$1" --no-restore

field_text() {  # the selected field's text, by the clipboard
    e2e_key ctrl+a ctrl+c
    e2e_clipboard
}
# Opens a dialog by its key in the Controls window; sets dlg.
open_dialog() {
    e2e_activate "$E2E_CONTROLS"
    e2e_key "$1"
    dlg=$(e2e_wait_window "$2" 10) || e2e_fail "$1 did not open $2"
    e2e_wait_active "$dlg" || e2e_fail "$2 did not get the keyboard"
}
# Types a value into the dialog's selected field and takes it with Return.
set_first_field() {
    open_dialog "$1" "$2"
    e2e_type "$3"
    e2e_shot "$4"
    e2e_key Return
    e2e_wait_gone "$dlg" 5 || e2e_fail "$2 did not take $3"
}
# The first field of a dialog as it opens (then Escape).
first_field() {
    open_dialog "$1" "$2"
    field_text
    e2e_key Escape
    e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel $2"
}
# The picture of model button 2 (its title and pressed look) in the Controls window.
button_picture() {
    local top
    top=$(e2e_content_top "$E2E_CONTROLS")
    import -window "$E2E_CONTROLS" -crop "115x22+35+$((292 + top))" +repage "$1" 2>/dev/null ||
        e2e_fail "no picture of button 2"
}

# The changes: run timing (duration 0.2), the parameter c (the first field), button 2,
# slider 1's maximum (the first field of Slider Limits), the spike-count plot's left limit
# (the first field of Adjust Plot) and the Glomeruli window's place.
set_first_field ctrl+t '^Run Timing$' 0.2 run-timing
set_first_field ctrl+e '^Parameters$' 2.25 parameters
set_first_field ctrl+l '^Slider Limits$' 6 slider-limits
e2e_click_controls 92 303  # model button 2: "Recurrent" becomes "No Recurrent"
e2e_settle 0.5
button_picture "$E2E_DIR/button-before.png"
hist=$(e2e_wait_window '^Pyramidal Cell Spike Counts$') || e2e_fail "no spike-count window"
e2e_click_content "$hist" 60 60
e2e_key ctrl+j
dlg=$(e2e_wait_window '^Adjust Plot' 10) || e2e_fail "Ctrl+J did not open Adjust Plot"
e2e_wait_active "$dlg" || e2e_fail "Adjust Plot did not get the keyboard"
e2e_type "-3"
e2e_key Return
e2e_wait_gone "$dlg" 5 || e2e_fail "Adjust Plot did not take -3"
glom=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
xdotool windowmove "$glom" 333 222
e2e_settle 1
frame() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'; }
glom_before=$(frame "$glom")
# Minimised by the window manager (as its title bar's button does).
iconic() {  # a window of that name is minimised
    local w
    for w in $(xdotool search --name "$1" 2>/dev/null); do
        xprop -id "$w" WM_STATE 2>/dev/null | grep -q "Iconic" && return 0
    done
    return 1
}
mitral=$(e2e_wait_window '^Mitral Cell Raster$') || e2e_fail "no Mitral Cell Raster window"
xdotool windowminimize "$mitral"
e2e_wait 10 iconic '^Mitral Cell Raster$' || e2e_fail "the window manager did not minimise the mitral raster"
e2e_settle 0.5
echo "Glomeruli before: $glom_before"
e2e_shot changed

# Save Session As…, a full path typed into the sheet.
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+shift+s
sheet=$(e2e_wait_window '^Save Session As$' 10) || e2e_fail "Ctrl+Shift+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_key ctrl+a
e2e_type_path "$E2E_DIR/lesson1"  # the extension is added
e2e_key Return
e2e_wait 10 test -s "$file" || e2e_fail "Save Session As did not write $file"
e2e_wait 5 _e2e_title_is "^Controls — lesson1$" ||
    e2e_fail "the Controls window is titled '$(e2e_window_name "$E2E_CONTROLS")'"
e2e_shot saved
grep -q '"duration": 0.2' "$file" || e2e_fail "the file lacks the duration: $(head -c 600 "$file")"
grep -q '"minimised": true' "$file" || e2e_fail "the file does not keep the minimised window"
! grep -q '[0-9],[0-9]' "$file" || e2e_fail "the file has decimal commas"

# Quit: nothing is unsaved, so nothing is asked.
xdotool key --clearmodifiers ctrl+q
e2e_wait 15 _e2e_app_ended || e2e_fail "Quit after saving did not end the program (asked?)"
wait "$E2E_APP_PID"
_e2e_untrack "$E2E_APP_PID"

# Started with the file.
e2e_start_app "$1" --echo-console "$file"
e2e_wait_first_trial || e2e_fail "the first run did not complete"
E2E_CONTROLS=$(e2e_wait_window '^Controls — lesson1$') || e2e_fail "no Controls window named lesson1"
# Button 1 ("Once") was on when the session was saved: the run at start is one trial.
E2E_TRIALS_AT_STOP=0
e2e_wait 30 _e2e_trials_settled || e2e_fail "the run at start did not end after one trial"
e2e_shot reopened
[ "$(first_field ctrl+t '^Run Timing$')" = "0.2" ] || e2e_fail "the duration did not come back"
[ "$(first_field ctrl+e '^Parameters$')" = "2.25" ] || e2e_fail "the parameter c did not come back"
[ "$(first_field ctrl+l '^Slider Limits$')" = "6" ] || e2e_fail "slider 1's maximum did not come back"
hist=$(e2e_wait_window '^Pyramidal Cell Spike Counts$') || e2e_fail "no spike-count window"
e2e_click_content "$hist" 60 60
e2e_key ctrl+j
dlg=$(e2e_wait_window '^Adjust Plot' 10) || e2e_fail "Ctrl+J did not open Adjust Plot"
e2e_wait_active "$dlg" || e2e_fail "Adjust Plot did not get the keyboard"
left=$(field_text)
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel Adjust Plot"
[ "$left" = "-3" ] || e2e_fail "the plot's left limit came back as '$left'"
button_picture "$E2E_DIR/button-after.png"
diff=$(compare -metric AE "$E2E_DIR/button-before.png" "$E2E_DIR/button-after.png" null: 2>&1)
[ "$diff" = "0" ] || e2e_fail "button 2 does not look as it was saved ($diff pixels differ)"
glom=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
glom_after=$(frame "$glom")
echo "Glomeruli after: $glom_after"
[ "$glom_after" = "$glom_before" ] || e2e_fail "the Glomeruli frame is $glom_after, saved $glom_before"
e2e_wait 10 iconic '^Mitral Cell Raster$' || e2e_fail "the mitral raster is not minimised again"

# The first trial, in the program and in the batch runner with the same file.
"$batch" --session "$file" >"$E2E_DIR/batch-console.txt" 2>"$E2E_DIR/batch-stderr.txt" ||
    e2e_fail "piriform-batch --session failed: $(cat "$E2E_DIR/batch-stderr.txt")"
first_trial() { awk -v end="$E2E_TRIAL" '{print} index($0, end) == 1 {exit}' "$1"; }
first_trial "$E2E_CONSOLE" >"$E2E_DIR/gui-first-trial.txt"
first_trial "$E2E_DIR/batch-console.txt" >"$E2E_DIR/batch-first-trial.txt"
[ -s "$E2E_DIR/gui-first-trial.txt" ] || e2e_fail "no trial in the program's console"
diff "$E2E_DIR/gui-first-trial.txt" "$E2E_DIR/batch-first-trial.txt" >"$E2E_DIR/trial-diff.txt" ||
    e2e_fail "the first trial differs from piriform-batch --session: $(head -20 "$E2E_DIR/trial-diff.txt")"
# The keyboard goes back to the Controls window; a window manager that keeps the last
# plot active after a dialog closed gets a click in the Controls window's console.
e2e_activate "$E2E_CONTROLS"
e2e_wait_active "$E2E_CONTROLS" 3 || e2e_click_controls 92 600
e2e_wait_active "$E2E_CONTROLS" 5 || e2e_fail "the Controls window did not take the keyboard back"
e2e_quit_app
e2e_pass
