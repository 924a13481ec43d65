#!/bin/bash
# The program on Wayland, under weston's headless backend (its own compositor, with
# XWayland): with only WAYLAND_DISPLAY it starts natively (Qt's Wayland platform) and runs
# its first trial; with a DISPLAY as well it takes X even under QT_QPA_PLATFORM=wayland,
# runs, and quits by Ctrl+Q with status 0; with no display it can reach, or no platform
# plugin, it says what it needs and ends with status 1, never an abort.
#   wayland_start.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
app="$1"
e2e_init "wayland_start" "$2"
command -v weston >/dev/null || e2e_fail "weston is missing"

# weston in a runtime folder of its own (Wayland wants it private), headless, with
# XWayland started at once (it names its X display in the log).
runtime="$E2E_DIR/runtime"
mkdir -p "$runtime"
chmod 700 "$runtime"
socket="wayland-piriform"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
    --width=1280 --height=800 --idle-time=0 --xwayland >"$E2E_DIR/weston.txt" 2>&1 &
_e2e_track $!
xdisplay() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_DIR/weston.txt"; }
e2e_wait 20 test -S "$runtime/$socket" || e2e_fail "weston did not start: $(tail -n 5 "$E2E_DIR/weston.txt")"
has_xdisplay() { [ -n "$(xdisplay)" ]; }  # read the log again on every try
e2e_wait 30 has_xdisplay || e2e_fail "weston started no XWayland"

# Which platform plugin the running program loaded.
loaded() { grep -q "libq$1\.so" "/proc/$E2E_APP_PID/maps" 2>/dev/null; }
first_trial() {
    e2e_wait_console "$E2E_TRIAL" 1 120 || e2e_fail "$1: no first trial"
    e2e_app_alive || e2e_fail "$1: the program ended"
}

# Native Wayland: no DISPLAY.
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    "$app" --echo-console --no-restore >"$E2E_CONSOLE" 2>"$E2E_STDERR" &
E2E_APP_PID=$!
_e2e_track "$E2E_APP_PID"
first_trial "native Wayland"
loaded wayland-generic || loaded wayland-egl || e2e_fail "native: Qt's Wayland platform is not loaded"
! loaded xcb || e2e_fail "native: the X platform is loaded"
# No input reaches a headless compositor: the session's end (SIGTERM) ends the program.
kill -TERM "$E2E_APP_PID"
wait "$E2E_APP_PID"
status=$?
_e2e_untrack "$E2E_APP_PID"
[ "$status" -eq 143 ] || e2e_fail "native: SIGTERM ended the program with status $status"
cp "$E2E_CONSOLE" "$E2E_DIR/console-native.txt"

# XWayland, as on a Wayland desktop that exports QT_QPA_PLATFORM=wayland for every program.
export DISPLAY
DISPLAY=$(xdisplay)
unset XAUTHORITY
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    e2e_start_app "$app" --echo-console --no-restore
first_trial "XWayland"
loaded xcb || e2e_fail "XWayland: the X platform is not loaded"
controls=$(e2e_wait_window '^Controls( — .+)?$') || e2e_fail "XWayland: no Controls window"
# The compositor has no seat to give the keyboard: the key goes to the window itself.
xdotool key --window "$controls" ctrl+q 2>/dev/null
e2e_wait 15 _e2e_app_ended || e2e_fail "XWayland: Ctrl+Q did not end the program"
wait "$E2E_APP_PID"
status=$?
_e2e_untrack "$E2E_APP_PID"
E2E_APP_PID=""
[ "$status" -eq 0 ] || e2e_fail "XWayland: the program ended with status $status"
unset DISPLAY

# No platform: a compositor that is not there, a platform plugin that does not exist.
for how in "WAYLAND_DISPLAY=wayland-none" "WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=nosuchplatform"; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" $how timeout 30 "$app" \
        --no-restore >"$E2E_DIR/none.out" 2>"$E2E_DIR/none.err"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "$how: status $status, not 1: $(cat "$E2E_DIR/none.err")"
    grep -q "needs an X display (DISPLAY) or a Wayland compositor" "$E2E_DIR/none.err" ||
        e2e_fail "$how: stderr does not say what is needed: $(cat "$E2E_DIR/none.err")"
done
e2e_pass
