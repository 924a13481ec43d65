#!/bin/bash
# A slider moved in the middle of a run: each trial's console report names the odor that
# trial presented. With "Step Odor" and Odor 59 every trial presents 60 or later (a control
# change starts the steps again from the setting), so no report may say 59.
#   odor_report.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init "odor_report" "$2"
e2e_start_x
e2e_start_app "$1" --echo-console --no-restore --param Odor=59
e2e_wait_console "numExFbcon" 1 120 || e2e_fail "the network was not built"
e2e_wait_console "$E2E_TRIAL" 1 120 || e2e_fail "the first run did not complete"
E2E_CONTROLS=$(e2e_wait_window '^Controls( — .+)?$') || e2e_fail "no Controls window"

# The up arrow of slider 1 (c), once in each of a few trials of the run at start.
for n in 2 3 4 5; do
    e2e_wait_console "$E2E_TRIAL" "$n" 60 || e2e_fail "the run at start stopped"
    e2e_settle 0.3
    e2e_click_controls 32 10
done
e2e_shot after-sliders
e2e_stop_run_at_start
grep -E '^Odor = ' "$E2E_CONSOLE" | tr '\n' ' '
echo
[ "$(e2e_console_count '^Odor = ')" -ge 5 ] || e2e_fail "fewer trials than expected"
[ "$(e2e_console_count '^Odor = 59$')" -eq 0 ] ||
    e2e_fail "a trial's report names odor 59, which no trial presented"
e2e_quit_app
e2e_pass
