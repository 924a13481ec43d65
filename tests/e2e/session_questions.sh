#!/bin/bash
# The unsaved-changes question on Quit with its three answers (Cancel stays, Don't Save
# quits and keeps the layout for the next start, Save names a file and quits), Open Recent
# (which asks first), a bad file refused by Open… with nothing changed, and New back to
# an untitled session with the defaults.
#   session_questions.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init session_questions "$2"
saved="$E2E_DIR/answered.piriform"
e2e_start_x

ask_quit() {  # Ctrl+Q with changes: the question comes; sets dlg
    e2e_activate "$E2E_CONTROLS"
    xdotool key --clearmodifiers ctrl+q
    dlg=$(e2e_wait_window '^Save Changes$' 30) || e2e_fail "Quit with changes did not ask"
    e2e_wait_active "$dlg" || e2e_fail "the question did not get the keyboard"
    e2e_shot "$1"
}
ended() {
    e2e_wait 15 _e2e_app_ended || e2e_fail "$1 did not end the program"
    wait "$E2E_APP_PID"
    local status=$?
    _e2e_untrack "$E2E_APP_PID"
    [ "$status" -eq 0 ] || e2e_fail "$1 ended the program with status $status"
}
# A window that a program starting again makes: searched for again and again, since a
# search that meets the old windows going away ends early.
wait_new_window() {
    local t=$(($2 * 10)) id
    while [ $t -gt 0 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        t=$((t - 1))
    done
    return 1
}
frame() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    END {print x, y}'; }

# The start's own changes ("Once" on button 1) are unsaved.
e2e_piriform_start "$1" --no-restore
ask_quit cancel-asked
e2e_key Escape  # Cancel
e2e_wait_gone "$dlg" 5 || e2e_fail "Cancel did not close the question"
e2e_settle 1
e2e_app_alive || e2e_fail "Cancel quit the program"

# Don't Save: the program ends, writes no session, and keeps the windows' places.
glom=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
xdotool windowmove "$glom" 301 203
e2e_settle 1
place=$(frame "$glom")
ask_quit dont-save-asked
# shellcheck disable=SC2046
e2e_click "$dlg" $(e2e_dialog_item 134 3)
ended "Don't Save"
[ -z "$(find "$E2E_DIR" -name '*.piriform' -not -path "$XDG_CONFIG_HOME/*")" ] ||
    e2e_fail "Don't Save wrote a session"
[ -s "$XDG_CONFIG_HOME/piriform/desk.piriform" ] || e2e_fail "no layout kept at quit"

# The next start has the windows where they were; Save names a new file, then quits.
e2e_piriform_start "$1"
glom=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
[ "$(frame "$glom")" = "$place" ] || e2e_fail "Glomeruli came back at $(frame "$glom"), left at $place"
ask_quit save-asked
e2e_key Return  # Save: the session has no file yet, so the sheet asks for one
sheet=$(e2e_wait_window '^Save Session As$' 30) || e2e_fail "Save did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_key ctrl+a
e2e_type_path "$saved"
e2e_key Return
ended "Save"
grep -q '"buttons": \[' "$saved" || e2e_fail "Save wrote no session: $(head -c 300 "$saved" 2>&1)"
python3 -c "import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))['buttons'][0] else 1)" "$saved" ||
    e2e_fail "the saved session lacks button 1 on"

# Open Recent: the saved session is its first item; with changes it asks first.
e2e_piriform_start "$1" --no-restore
plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
e2e_open_menus "$plot"
e2e_key Down Right  # File, at New
e2e_key Down Down Right  # Open Recent, its first item
e2e_settle
e2e_shot open-recent
trials_before=$(e2e_console_count "$E2E_TRIAL")
e2e_key Return
dlg=$(e2e_wait_window '^Save Changes$' 30) || e2e_fail "Open Recent with changes did not ask"
# shellcheck disable=SC2046
e2e_click "$dlg" $(e2e_dialog_item 134 3)
E2E_CONTROLS=$(wait_new_window '^Controls — answered$' 60) || e2e_fail "Open Recent did not open the session"
# The program starts again on the same console: its trial comes after the old lines, and
# until it ends the run holds the keys.
e2e_wait_console "$E2E_TRIAL" $((trials_before + 1)) 120 || e2e_fail "the opened session did not run"
e2e_settle 1
e2e_shot opened-recent
e2e_app_alive || e2e_fail "the program ended"

# A bad file: refused with a message naming it and the field; nothing changes.
printf '{"format_version": 1, "run_timing": {"duration": 0, "dt": 0.0001, "dt_plot": 0.0003,
  "auto_plot_interval": true, "fine": true}}\n' >"$E2E_DIR/bad.piriform"
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+o
sheet=$(e2e_wait_window '^Open Session$' 30) || e2e_fail "Ctrl+O did not open the open sheet"
e2e_wait_active "$sheet" || e2e_fail "the open sheet did not get the keyboard"
e2e_key ctrl+a
e2e_type_path "$E2E_DIR/bad.piriform"
e2e_key Return
msg=$(wait_new_window '^Session$' 30) || e2e_fail "the bad file was not refused with a message"
e2e_shot bad-file
grep -q "'bad.piriform': run_timing.duration: not a positive number" "$E2E_STDERR" ||
    e2e_fail "the refusal does not name the file and the field: $(tail -3 "$E2E_STDERR")"
e2e_key Return
e2e_wait_gone "$msg" 5 || e2e_fail "OK did not close the message"
[ "$(e2e_window_name "$E2E_CONTROLS")" = "Controls — answered" ] || e2e_fail "the session changed"
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+t
dlg=$(e2e_wait_window '^Run Timing$' 10) || e2e_fail "Ctrl+T did not open Run Timing"
e2e_wait_active "$dlg" || e2e_fail "Run Timing did not get the keyboard"
duration=$(e2e_copy_field)
[ "$duration" = "0.3" ] || e2e_fail "the duration changed to '$duration'"
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel Run Timing"

# New: nothing unsaved, so nothing is asked; an untitled session with the defaults, whose
# run at start is continuous (button 1 off). It starts again on the same console: its
# trials come after the old lines, and it is stopped before the quit.
trials_before=$(e2e_console_count "$E2E_TRIAL")
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+n
E2E_CONTROLS=$(wait_new_window '^Controls$' 60) || e2e_fail "New did not start an untitled session"
e2e_wait_console "$E2E_TRIAL" $((trials_before + 1)) 120 || e2e_fail "New made no run"
e2e_stop_run_at_start
e2e_shot new
e2e_activate "$E2E_CONTROLS"
e2e_quit_app
e2e_pass
