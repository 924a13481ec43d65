#!/bin/bash
# The window manager's frame never changes the content's size: every plot window and the
# Controls window have, at start-up and after File > New (the program starting again),
# the content size they have with no window manager at all (where nothing frames them, so
# they keep what the program gave them) on a screen with the same work area (the window
# manager's panels left out). Their frames stand on the screen and apart from each other.
#   content_sizes.sh <piriform binary> <artifact dir> <width>x<height>
. "$(dirname "$0")/lib.sh"
size="$3"
e2e_init "content_sizes_$size" "$2"
e2e_start_x "${size}x24"
# The window manager sets it a moment after it has taken the screen.
read_workarea() {
    workarea=$(xprop -root _NET_WORKAREA | sed -n 's/.*= \([0-9]*, [0-9]*, [0-9]*, [0-9]*\).*/\1/p')
    [ -n "$workarea" ]
}
# Panels that come up later (a task bar) change it again: taken once it holds for a second.
steady_workarea() {
    read_workarea || return 1
    local first="$workarea"
    sleep 1
    read_workarea && [ "$workarea" = "$first" ]
}
e2e_wait 15 steady_workarea || e2e_fail "$E2E_WM gives no steady work area"
e2e_stop_wm
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "${workarea// /}"

windows="^(Controls|Piriform Raster|Membrane Potentials|Pyramidal Cells|FBINs|Glomeruli|Mitral Cell Raster|I bias|Pyramidal Cell Spike Counts|Total Rate and Input)\$"

# "title: WxH" of each shown window, sorted by title.
content_sizes() {
    local id
    for id in $(xdotool search --onlyvisible --name "$windows" 2>/dev/null); do
        xwininfo -id "$id" | awk -v t="$(e2e_window_name "$id")" '
            /IsViewable/ { v = 1 } /Width:/ { w = $2 } /Height:/ { h = $2 }
            END { if (v) print t ": " w "x" h }'
    done | sort
}

check_sizes() {  # check_sizes <when>
    local now="$E2E_DIR/sizes-$1.txt"
    content_sizes >"$now"
    echo "content sizes $1:"
    sed 's/^/  /' "$now"
    [ "$(wc -l <"$now")" -eq "$(wc -l <"$E2E_DIR/sizes-reference.txt")" ] ||
        e2e_fail "other windows shown $1 than without a window manager"
    diff "$E2E_DIR/sizes-reference.txt" "$now" >"$E2E_DIR/sizes-$1.diff" ||
        e2e_fail "content sizes $1 differ from those without a window manager:
$(cat "$E2E_DIR/sizes-$1.diff")"
}

# The reference: the same start with no window manager, in the work area it left.
e2e_piriform_start_once "$1"
e2e_shot no-window-manager
content_sizes >"$E2E_DIR/sizes-reference.txt"
[ "$(wc -l <"$E2E_DIR/sizes-reference.txt")" -eq 8 ] ||
    e2e_fail "not the Controls window and seven plots: $(cat "$E2E_DIR/sizes-reference.txt")"
kill "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null
_e2e_untrack "$E2E_APP_PID"

e2e_start_wm
e2e_piriform_start_once "$1"
e2e_shot start-up
check_sizes at-start-up
e2e_frames_apart "at start-up" "$windows" 10

# File > New: the program starts again with an untitled session (after Don't Save, should
# it ask); its new windows are framed afresh.
# The new process says its seed on stderr, as the first did (the X server may give its
# windows the ids the old ones had).
seeds() { grep -c 'seed' "$E2E_STDERR"; }
seeds_before=$(seeds)
trials_before=$(e2e_console_count "$E2E_TRIAL")
e2e_menu_command 1 1
started_again() { [ "$(seeds)" -gt "$seeds_before" ]; }
asked_or_started() { _e2e_asks_to_save || started_again; }
e2e_wait 60 asked_or_started || e2e_fail "File > New did not start the program again"
started_again || _e2e_dont_save
e2e_wait 60 started_again || e2e_fail "File > New did not start the program again"
E2E_CONTROLS=$(e2e_wait_window '^Controls$' 60) || e2e_fail "no Controls window after File > New"
e2e_wait_console "$E2E_TRIAL" $((trials_before + 1)) 120 || e2e_fail "the new session made no run"
e2e_stop_run_at_start
e2e_settle 1
e2e_shot after-new
check_sizes after-new
e2e_frames_apart "after File > New" "$windows" 10

e2e_quit_app
e2e_pass
