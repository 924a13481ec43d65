#!/bin/sh
# End-to-end: the real piriform on a real X server (Xvfb) with a window manager
# (openbox), driven by real X input (xdotool).
#   gui_e2e.sh <piriform binary> <artifact dir>
# Inside Xvfb (started by xvfb-run) it checks: the network is built and the run at start
# goes on; Stop ends it; Run starts a run and a quick click on Stop ends it; a model button
# toggles; a menu command works; Quit ends the process with status 0. Screenshots go to the
# artifact dir.
set -u
app="$1"
out="$2"
mkdir -p "$out"
log="$out/console.txt"
: > "$log"

fail() {
    echo "FAIL: $*" >&2
    echo "--- console ---" >&2
    cat "$log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}
shot() { import -window root "$out/$1.png" 2>/dev/null || true; }
lines() { wc -l < "$log"; }
count() { grep -c "$1" "$log"; }
# wait_for <seconds> <command...>: polls the command every 0.2 s.
wait_for() {
    t=$(( $1 * 5 )); shift
    while [ "$t" -gt 0 ]; do
        if "$@"; then return 0; fi
        sleep 0.2; t=$((t - 1))
    done
    return 1
}
at_least() { [ "$(count "$1")" -ge "$2" ]; }

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

"$app" --echo-console > "$log" 2> "$out/stderr.txt" &
pid=$!

wait_for 120 at_least "numExFbcon" 1 || fail "the network was not built"
wait_for 120 at_least "% Resp. Pyr." 1 || fail "the first run did not complete"
grep -q "numExFbcon = 9384" "$log" || fail "wrong connection count"
sleep 1
shot after-first-run

win=$(xdotool search --sync --onlyvisible --name '^Controls$' | head -n 1)
[ -n "$win" ] || fail "no Controls window"
# The X window holds the window's menu bar above its content: the content starts at the
# first white row of the window's left edge (the Controls content is white there).
top=$(import -window "$win" png:- 2>/dev/null | convert - -crop 1x120+3+0 -depth 8 txt:- |
      awk -F'[,:]' '/#FFFFFF/ { print $2; exit }')
[ -n "$top" ] || fail "could not find the top of the Controls window's content"
click() {  # click <x> <y> in the Controls window's content, held as a person holds it
    xdotool mousemove --window "$win" "$1" $(( $2 + top ))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}
# Button centres in the Controls window's content: Run (92, 243), model button k at
# (92, 243 + 30k).

quick_click() {  # press and release at once: both can arrive between two polls of a run
    xdotool mousemove --window "$win" "$1" $(( $2 + top ))
    sleep 0.2
    xdotool click 1
}
stopped() {  # the trial count stays the same for 3 s
    sleep 2
    settled=$(count "% Resp. Pyr.")
    sleep 3
    [ "$(count "% Resp. Pyr.")" -eq "$settled" ]
}

# The run at start is continuous (button 1 reads "Continuous"): the Run button, now
# "Stop", ends it.
at_least "% Resp. Pyr." 2 || wait_for 60 at_least "% Resp. Pyr." 2 ||
    fail "the run at start is not continuous"
click 92 243
stopped || fail "a click on Stop did not end the run at start"

# Run starts a continuous run: trials follow each other until Stop, here clicked quickly.
before=$(count "% Resp. Pyr.")
click 92 243
wait_for 60 at_least "% Resp. Pyr." $((before + 2)) || fail "Run did not start a continuous run"
shot running
quick_click 92 243
stopped || fail "a quick click on Stop did not end the run"

# Button 1 toggles to "Once": the next run has exactly one trial.
click 92 273
sleep 1
before=$(count "% Resp. Pyr.")
click 92 243
wait_for 60 at_least "% Resp. Pyr." $((before + 1)) || fail "the run in Once mode did not run"
sleep 4
[ "$(count "% Resp. Pyr.")" -eq $((before + 1)) ] || fail "Once mode ran more than one trial"
shot once

# A menu command by its key equivalent: Ctrl+R runs again (still Once: one more trial).
xdotool windowactivate --sync "$win" 2>/dev/null || true
before=$(count "% Resp. Pyr.")
xdotool key --window "$win" ctrl+r
wait_for 60 at_least "% Resp. Pyr." $((before + 1)) || fail "Ctrl+R did not run"
shot after-menu-command

# Quit ends the process with status 0.
sleep 1
xdotool key --window "$win" ctrl+q
t=50
while kill -0 "$pid" 2>/dev/null && [ $t -gt 0 ]; do sleep 0.2; t=$((t - 1)); done
if kill -0 "$pid" 2>/dev/null; then fail "Quit did not end the process"; fi
wait "$pid"
status=$?
kill "$wm" 2>/dev/null
[ "$status" -eq 0 ] || fail "Quit ended with status $status"
echo "PASS"
