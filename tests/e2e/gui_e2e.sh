#!/bin/bash
# The real piriform on a real X server: the network is built and the run at start goes on;
# Stop ends it; Run starts a run and a quick click on Stop ends it; a model button toggles;
# a menu command works by its key; F1 opens the help topics; Quit ends the process with
# status 0.
#   gui_e2e.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init run_controls "$2"
e2e_start_x
e2e_start_app "$1" --echo-console

trials="% Resp. Pyr."
e2e_wait_console "numExFbcon" 1 120 || e2e_fail "the network was not built"
e2e_wait_console "$trials" 1 120 || e2e_fail "the first run did not complete"
grep -q "numExFbcon = 9384" "$E2E_CONSOLE" || e2e_fail "wrong connection count"
win=$(e2e_wait_window '^Controls$') || e2e_fail "no Controls window"
e2e_shot after-first-run

# Button centres in the Controls window's content: Run (92, 243), model button k at
# (92, 243 + 30k).
quick_click() {  # press and release at once: both can arrive between two polls of a run
    local top
    top=$(e2e_content_top "$win")
    xdotool mousemove --window "$win" "$1" $(($2 + top))
    sleep 0.2
    xdotool click 1
}
stopped() {  # the trial count stays the same for 3 s
    sleep 2
    local settled
    settled=$(e2e_console_count "$trials")
    sleep 3
    [ "$(e2e_console_count "$trials")" -eq "$settled" ]
}

# The run at start is continuous (button 1 reads "Continuous"): the Run button, now
# "Stop", ends it.
e2e_wait_console "$trials" 2 60 || e2e_fail "the run at start is not continuous"
e2e_click_content "$win" 92 243
stopped || e2e_fail "a click on Stop did not end the run at start"

# Run starts a continuous run: trials follow each other until Stop, here clicked quickly.
before=$(e2e_console_count "$trials")
e2e_click_content "$win" 92 243
e2e_wait_console "$trials" $((before + 2)) 60 || e2e_fail "Run did not start a continuous run"
e2e_shot running
quick_click 92 243
stopped || e2e_fail "a quick click on Stop did not end the run"

# Button 1 toggles to "Once": the next run has exactly one trial.
e2e_click_content "$win" 92 273
e2e_settle 1
before=$(e2e_console_count "$trials")
e2e_click_content "$win" 92 243
e2e_wait_console "$trials" $((before + 1)) 60 || e2e_fail "the run in Once mode did not run"
sleep 4
[ "$(e2e_console_count "$trials")" -eq $((before + 1)) ] || e2e_fail "Once mode ran more than one trial"
e2e_shot once

# A menu command by its key equivalent: Ctrl+R runs again (still Once: one more trial).
e2e_activate "$win"
before=$(e2e_console_count "$trials")
e2e_key ctrl+r
e2e_wait_console "$trials" $((before + 1)) 60 || e2e_fail "Ctrl+R did not run"
e2e_shot after-menu-command

# F1 opens the help topics; Escape closes them.
e2e_activate "$win"
e2e_key F1
topics=$(e2e_wait_window '^Help Topics$' 10) || e2e_fail "F1 did not open the help topics"
e2e_shot help-topics
e2e_wait_active "$topics" || e2e_fail "the help topics did not get the keyboard"
e2e_key Escape
e2e_wait_gone "$topics" 5 || e2e_fail "Escape did not close the help topics"

e2e_settle 1
e2e_quit_app
e2e_pass
