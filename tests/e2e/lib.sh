# Helpers for real-X scenarios: a private X server (Xvfb) with a window manager, the app
# under test, and input that acts as a person does (xdotool through XTEST).
# Source it from a bash script:  . "$(dirname "$0")/lib.sh"
#
# The window manager is $E2E_WM: openbox (the default), xfwm4, metacity, fluxbox or icewm.
# Each runs with its own settings as a fresh user's (HOME in the artifact dir), and those
# that want a session bus get a private one.
#
# Set-up and teardown
#   e2e_init <name> <artifact dir>    names the scenario (<name>_<wm> on a window manager other
#                                     than openbox), makes <artifact dir>/<that name>/ (console,
#                                     stderr, screenshots go there) and installs the cleanup trap.
#                                     The trap ends only processes these helpers started.
#                                     XDG_CONFIG_HOME is <artifact dir>/<name>/config: the
#                                     program's recent sessions and kept layout start empty.
#   e2e_start_x [WxHxD] [bare]        starts Xvfb on a free display (-displayfd), exports DISPLAY,
#                                     starts $E2E_WM and waits until it manages the screen;
#                                     with bare, no window manager (e2e_start_wm starts it later).
#   e2e_start_wm                      starts $E2E_WM on the X server of e2e_start_x ... bare.
#   e2e_stop_wm                       ends $E2E_WM (the screen's work area it set stays).
#   e2e_start_app <binary> [args...]  starts the app (extra environment: set it before the call,
#                                     e.g. `LANG=de_DE.UTF-8 e2e_start_app ...`); stdout goes to
#                                     $E2E_CONSOLE, stderr to $E2E_STDERR; the pid is $E2E_APP_PID.
#   e2e_quit_app [timeout]            Ctrl+Q to the front window; waits for the end; fails unless the
#                                     status is 0. When the program asks "Save changes to the
#                                     session?", answers Don't Save.
#   e2e_pass                          prints PASS and ends the scenario with status 0.
#   e2e_fail <message>                prints the message, the console and stderr, takes a last
#                                     screenshot and ends the scenario with status 1.
#
# Waiting (every wait has a timeout in seconds; none is a bare sleep)
#   e2e_wait <timeout> <command...>       polls the command every 0.1 s until it succeeds.
#   e2e_wait_window <name regex> [timeout] prints the id of a visible window whose title matches
#                                     (anchor it: '^Run Timing$'); status 1 on timeout.
#   e2e_wait_gone <window id> [timeout]   waits until the window is unmapped or destroyed.
#   e2e_wait_alert [timeout]          prints the id of the shown alert window (274 x 72, of the
#                                     program's class); status 1 on timeout.
#   e2e_find_alert                    true while an alert is shown; its id in E2E_ALERT.
#   e2e_wait_console <regex> [count] [timeout]  waits until the console holds count matching lines.
#   e2e_wait_first_trial [timeout]    waits for the network's line and the first trial's; the
#                                     time between them is the trial length the waits below use.
#   e2e_stop_run_at_start             Stop in the Controls window ends the continuous run; waits
#                                     until its last trial has ended (timed by the console's trials).
#   e2e_settle [seconds]              a short pause for the app to draw (default 0.3 s); use it only
#                                     after a wait on a condition.
#
# Windows
#   e2e_geometry <window id>          sets E2E_X E2E_Y (screen position of the X window's top left)
#                                     and E2E_W E2E_H (its size) from the X server.
#   e2e_content_top <window id> [colour]  the height of the window's menu bar: the first row of the
#                                     window's left edge with the content colour (default white).
#   e2e_window_name <window id>       the window's title.
#   e2e_active_name                   the title of the active window.
#   e2e_activate <window id>          raises and focuses the window (waits for it).
#   e2e_wm_maximise <window id>       toggles the window's maximised state as its title bar's
#                                     button does (a _NET_WM_STATE request to the window manager).
#   e2e_wm_minimise <window id>       asks the window manager to minimise the window.
#   e2e_wait_active <window id> [timeout]  waits until the window is the active one.
#   e2e_count_windows <name regex>    how many visible windows have a matching title.
#   e2e_frame_of <window id>          "left top right bottom" of the frame the window manager
#                                     draws (right and bottom exclusive), from the client's
#                                     place and _NET_FRAME_EXTENTS.
#   e2e_frames_apart <what> <name regex> [timeout]  fails unless the frames of the shown
#                                     windows whose titles match lie apart and on the screen (at
#                                     least two), at once or within the timeout.
#
# Input (a press is held ~0.12 s as a person holds it)
#   e2e_click <window id> <x> <y>     clicks at (x, y) of the X window (its top left is 0, 0).
#   e2e_click_content <window id> <x> <y>  clicks at (x, y) of the content below the menu bar.
#   e2e_click_screen <x> <y>          clicks at a screen position.
#   e2e_key <keys...>                 presses keys in the focused window (xdotool names: Return,
#                                     Escape, ctrl+r, ...).
#   e2e_type <text>                   types text into the focused window.
#   e2e_type_path <path>              types a path into a file sheet, waiting out its completer.
#
# Evidence
#   e2e_shot <step name>              saves the screen as <artifact dir>/<name>/NN-<step>.png.
#   e2e_console_count <regex>         how many console lines match.
#   e2e_cpu_percent <pid> <seconds>   CPU use of the process over the interval, in percent of one core.
#   e2e_app_alive                     status 0 while the app runs.
#   e2e_clipboard                     the text on the clipboard (copy it in the app first).
#
# Locales
#   e2e_make_locale <lang>_<TERRITORY> <charmap>  makes the locale with localedef in the
#                                     artifact dir and exports LOCPATH (e.g. de_DE UTF-8).

set -u

E2E_WM="${E2E_WM:-openbox}"
# How many times slower than a plain build the program runs (a whole number; the
# race-detector build sets it): every wait's timeout and every settling pause is scaled.
E2E_SLOWDOWN="${E2E_SLOWDOWN:-1}"
E2E_PIDS=""  # processes to end at exit, newest first
E2E_STEP=0
E2E_APP_PID=""

_e2e_log() { printf 'e2e[%s]: %s\n' "${E2E_NAME:-?}" "$*" >&2; }

e2e_init() {
    E2E_NAME="$1"
    [ "$E2E_WM" = openbox ] || E2E_NAME="${1}_$E2E_WM"
    E2E_DIR="$2/$E2E_NAME"
    rm -rf "$E2E_DIR"
    mkdir -p "$E2E_DIR"
    E2E_CONSOLE="$E2E_DIR/console.txt"
    E2E_STDERR="$E2E_DIR/stderr.txt"
    : >"$E2E_CONSOLE"
    : >"$E2E_STDERR"
    export XDG_CONFIG_HOME="$E2E_DIR/config"
    trap _e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

_e2e_cleanup() {
    local p
    for p in $E2E_PIDS; do
        kill "$p" 2>/dev/null
    done
    for p in $E2E_PIDS; do
        local t=30
        while kill -0 "$p" 2>/dev/null && [ $t -gt 0 ]; do
            sleep 0.1
            t=$((t - 1))
        done
        kill -9 "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    E2E_PIDS=""
}

_e2e_track() { E2E_PIDS="$1 $E2E_PIDS"; }
_e2e_untrack() {
    local p keep=""
    for p in $E2E_PIDS; do [ "$p" = "$1" ] || keep="$keep $p"; done
    E2E_PIDS="$keep"
}

e2e_fail() {
    echo "FAIL[$E2E_NAME]: $*" >&2
    [ -n "${DISPLAY:-}" ] && e2e_shot "failure" 2>/dev/null
    echo "--- console ($E2E_CONSOLE) ---" >&2
    tail -n 60 "$E2E_CONSOLE" >&2
    echo "--- stderr ($E2E_STDERR) ---" >&2
    tail -n 60 "$E2E_STDERR" >&2
    echo "--- windows ---" >&2
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
        echo "  $w: $(xdotool getwindowname "$w" 2>/dev/null)" >&2
    done
    echo "artifacts: $E2E_DIR" >&2
    exit 1
}

e2e_pass() {
    echo "PASS[$E2E_NAME]"
    exit 0
}

e2e_start_x() {
    local screen="${1:-1280x1024x24}" dfile="$E2E_DIR/display" t
    : >"$dfile"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dfile" \
        >"$E2E_DIR/xvfb.txt" 2>&1 &
    _e2e_track $!
    t=100
    while [ ! -s "$dfile" ] && [ $t -gt 0 ]; do
        sleep 0.1
        t=$((t - 1))
    done
    [ -s "$dfile" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.txt")"
    export DISPLAY=":$(head -n 1 "$dfile")"
    unset XAUTHORITY
    export QT_QPA_PLATFORM=xcb
    if [ "${2:-}" = bare ]; then
        _e2e_log "X on $DISPLAY without a window manager"
        return
    fi
    e2e_start_wm
}

e2e_start_wm() {
    _e2e_start_wm
    _e2e_log "X on $DISPLAY with $E2E_WM"
}

_e2e_start_wm() {
    local home="$E2E_DIR/wm-home" bus="" cmd
    case "$E2E_WM" in
    openbox) cmd="openbox --sm-disable" ;;
    xfwm4) cmd="xfwm4 --compositor=off --sm-client-disable" bus=1 ;;
    metacity) cmd="metacity --sm-disable --no-composite" bus=1 ;;
    fluxbox) cmd="fluxbox" ;;
    icewm) cmd="icewm" ;;
    *) e2e_fail "unknown window manager $E2E_WM" ;;
    esac
    mkdir -p "$home"
    if [ "$E2E_WM" = fluxbox ]; then
        # fluxbox's style sets a wallpaper through a picture viewer; without one it puts up
        # an error window that can take the keyboard from the program mid-scenario.
        mkdir -p "$home/.fluxbox"
        printf 'background: none\n' >"$home/.fluxbox/overlay"
    fi
    if [ -n "$bus" ]; then
        # A private session bus for the window manager's settings service; it ends with
        # the scenario, and the services it started end with it.
        local out
        out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
            e2e_fail "no session bus for $E2E_WM"
        bus=$(echo "$out" | head -n 1)
        _e2e_track "$(echo "$out" | sed -n 2p)"
    fi
    # shellcheck disable=SC2086
    env HOME="$home" NO_AT_BRIDGE=1 ${bus:+DBUS_SESSION_BUS_ADDRESS=$bus} $cmd \
        >>"$E2E_DIR/wm.txt" 2>&1 &
    E2E_WM_PID=$!
    _e2e_track $E2E_WM_PID
    e2e_wait 10 _e2e_wm_running || e2e_fail "$E2E_WM did not start: $(tail -n 5 "$E2E_DIR/wm.txt")"
    # icewm says it runs before its task bar has taken its strip of the screen; a program
    # started in between lays its windows out on the whole screen.
    if [ "$E2E_WM" = icewm ]; then
        e2e_wait 10 _e2e_work_area_short ||
            e2e_fail "icewm's task bar took no room: $(xprop -root _NET_WORKAREA)"
    fi
}

_e2e_work_area_short() {
    local H h
    H=$(xwininfo -root | awk '/Height:/ { print $2 }')
    h=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | cut -d, -f4 | tr -d ' ')
    [ -n "$h" ] && [ "$h" -lt "$H" ]
}

e2e_stop_wm() {
    kill "$E2E_WM_PID" 2>/dev/null
    wait "$E2E_WM_PID" 2>/dev/null
    _e2e_untrack "$E2E_WM_PID"
    # The next window manager's start is told by this property.
    xprop -root -remove _NET_SUPPORTING_WM_CHECK
}

_e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

e2e_start_app() {
    # A new console: no trial has been timed or stopped (see _e2e_trials_settled); until
    # one is, a trial is taken to last 1.5 s at the build's speed.
    E2E_TRIALS_AT_STOP=-1
    E2E_TRIAL_PERIOD=$(awk -v f="$E2E_SLOWDOWN" 'BEGIN { print 1.5 * f }')
    # Emptied here, not only by the child's redirection: that may come after the first
    # look at the console, which would then see the last program's lines.
    : >"$E2E_CONSOLE"
    : >"$E2E_STDERR"
    "$@" >"$E2E_CONSOLE" 2>"$E2E_STDERR" &
    E2E_APP_PID=$!
    _e2e_track "$E2E_APP_PID"
}

e2e_app_alive() { [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; }

e2e_quit_app() {
    local timeout="${1:-15}" status
    xdotool key --clearmodifiers ctrl+q
    if ! e2e_wait "$timeout" _e2e_app_ended_or_asks; then
        e2e_fail "Ctrl+Q did not end the app"
    fi
    if ! _e2e_app_ended; then
        _e2e_dont_save
        e2e_wait "$timeout" _e2e_app_ended || e2e_fail "Don't Save did not end the app"
    fi
    wait "$E2E_APP_PID"
    status=$?
    _e2e_untrack "$E2E_APP_PID"
    E2E_APP_PID=""
    [ "$status" -eq 0 ] || e2e_fail "the app ended with status $status"
}

_e2e_app_ended() { ! kill -0 "$E2E_APP_PID" 2>/dev/null; }
_e2e_asks_to_save() { xdotool search --onlyvisible --name '^Save Changes$' >/dev/null 2>&1; }
_e2e_app_ended_or_asks() { _e2e_app_ended || _e2e_asks_to_save; }
_e2e_dont_save() {
    local dlg
    dlg=$(e2e_wait_window '^Save Changes$' 5) || return 1
    e2e_shot save-changes
    # shellcheck disable=SC2046
    e2e_click "$dlg" $(e2e_dialog_item 134 3)
}

e2e_wait() {
    local t=$(($1 * 10 * E2E_SLOWDOWN))
    shift
    while [ $t -gt 0 ]; do
        if "$@"; then return 0; fi
        sleep 0.1
        t=$((t - 1))
    done
    "$@"
}

e2e_settle() { sleep "$(awk -v s="${1:-0.3}" -v f="$E2E_SLOWDOWN" 'BEGIN { print s * f }')"; }

# One search per try, not xdotool's --sync: a search that meets a window being destroyed
# ends with an X error and no result, which --sync takes for the end of the wait.
e2e_wait_window() {
    local id deadline=$((SECONDS + ${2:-20} * E2E_SLOWDOWN))
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

_e2e_window_gone() {
    ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}
e2e_wait_gone() { e2e_wait "${2:-10}" _e2e_window_gone "$1"; }

e2e_find_alert() {
    local id
    for id in $(xdotool search --onlyvisible --class '^piriform$' 2>/dev/null); do
        e2e_geometry "$id" || continue
        if [ "$E2E_W" -eq 274 ] && [ "$E2E_H" -eq 72 ]; then
            E2E_ALERT=$id
            return 0
        fi
    done
    return 1
}
e2e_wait_alert() {
    e2e_wait "${1:-10}" e2e_find_alert || return 1
    echo "$E2E_ALERT"
}
# An alert with a detail (a path and a reason) under its first line: wider than the plain
# one (up to 520 pixels) and taller by 18 pixels for each line of the detail.
e2e_find_detail_alert() {
    local id
    for id in $(xdotool search --onlyvisible --class '^piriform$' 2>/dev/null); do
        e2e_geometry "$id" || continue
        if [ "$E2E_W" -ge 274 ] && [ "$E2E_W" -le 520 ] && [ "$E2E_H" -gt 72 ] &&
            [ $(((E2E_H - 72) % 18)) -eq 0 ] && [ "$E2E_H" -le $((72 + 8 * 18)) ]; then
            E2E_ALERT=$id
            return 0
        fi
    done
    return 1
}
e2e_wait_detail_alert() {
    e2e_wait "${1:-10}" e2e_find_detail_alert || return 1
    echo "$E2E_ALERT"
}

e2e_console_count() { grep -c -E -- "$1" "$E2E_CONSOLE"; }
_e2e_console_has() { [ "$(e2e_console_count "$1")" -ge "$2" ]; }
e2e_wait_console() { e2e_wait "${3:-60}" _e2e_console_has "$1" "${2:-1}"; }

# Fails (leaving E2E_* as they were) when the window has gone since it was found: a search
# can list a window that is being destroyed.
e2e_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW shell
    shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    eval "$shell"
    [ -n "${WIDTH-}" ] || return 1
    E2E_X=$X E2E_Y=$Y E2E_W=$WIDTH E2E_H=$HEIGHT
}

_e2e_content_row() {
    import -window "$1" png:- 2>/dev/null | convert - -crop 1x200+3+0 -depth 8 txt:- |
        awk -F'[,:]' -v c="$2" 'index($0, c) { print $2; exit }'
}

# A window just uncovered may not have repainted yet (a busy program under load): the
# screenshot then still shows what covered it, so look again for a while.
e2e_content_top() {
    local colour="${2:-#FFFFFF}" row tries=50
    while [ $tries -gt 0 ]; do
        row=$(_e2e_content_row "$1" "$colour")
        [ -n "$row" ] && { echo "$row"; return 0; }
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}

e2e_window_name() { xdotool getwindowname "$1" 2>/dev/null; }
_e2e_title_is() { [[ "$(e2e_window_name "$E2E_CONTROLS")" =~ $1 ]]; }
e2e_active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
e2e_count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# A window manager may report the window active before the input focus is there (xfwm4):
# keys sent meanwhile would go to the window that had it. So the focus is waited for too.
e2e_activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
    e2e_wait 5 _e2e_has_focus "$1" || echo "e2e: the input focus did not reach window $1" >&2
}
_e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

e2e_frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 }
        /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { print x, y, w, h }')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}

e2e_frames_apart() {
    local what="$1" regex="$2" deadline=$((SECONDS + ${3:-0})) out
    until out=$(_e2e_frames_report "$regex"); do
        if [ $SECONDS -ge $deadline ]; then
            echo "frames $what:"
            echo "$out"
            e2e_fail "window frames overlap $what"
        fi
        sleep 0.3
    done
    echo "frames $what:"
    echo "$out"
}

# The frames of the shown windows whose titles match, and what is wrong with them; status 1
# when anything is.
_e2e_frames_report() {
    local regex="$1" list="" id W H
    read -r W H < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    for id in $(xdotool search --onlyvisible --name "$regex" 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'IsViewable' || continue
        list="$list$(e2e_window_name "$id")|$(e2e_frame_of "$id")"$'\n'
    done
    echo -n "$list" | sed 's/^/  /'
    echo -n "$list" | awk -F'|' -v W="$W" -v H="$H" '
        { n++; name[n] = $1; split($2, f, " "); l[n] = f[1]; t[n] = f[2]; r[n] = f[3]; b[n] = f[4] }
        END {
            bad = 0
            if (n < 2) { print "only " n " windows"; bad = 1 }
            for (i = 1; i <= n; i++) {
                if (l[i] < 0 || t[i] < 0 || r[i] > W || b[i] > H) { print name[i] " is off the screen"; bad = 1 }
                for (j = i + 1; j <= n; j++)
                    if (l[i] < r[j] && l[j] < r[i] && t[i] < b[j] && t[j] < b[i]) {
                        print name[i] " and " name[j] " overlap"; bad = 1
                    }
            }
            exit bad
        }'
}

e2e_wm_maximise() { wmctrl -i -r "$1" -b toggle,maximized_vert,maximized_horz; }
e2e_wm_minimise() { xdotool windowminimize "$1"; }

_e2e_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
e2e_wait_active() { e2e_wait "${2:-5}" _e2e_is_active "$1"; }

_e2e_press() {
    sleep 0.05
    xdotool mousedown 1
    sleep 0.12
    xdotool mouseup 1
    sleep 0.05
}

e2e_click() {
    xdotool mousemove --window "$1" "$2" "$3"
    _e2e_press
}

e2e_click_content() {
    local top
    top=$(e2e_content_top "$1")
    [ -n "$top" ] || e2e_fail "could not find the content of window $1"
    e2e_click "$1" "$2" $(($3 + top))
}

e2e_click_screen() {
    xdotool mousemove "$1" "$2"
    _e2e_press
}

e2e_key() {
    local k
    for k in "$@"; do
        xdotool key --clearmodifiers --delay 60 "$k"
        sleep 0.05
    done
}

e2e_type() { xdotool type --clearmodifiers --delay 40 -- "$1"; }

# A pop-up of the program is up (a menu, a completer's list): override-redirect windows.
e2e_popup_up() {
    local w
    for w in $(xdotool search --onlyvisible --class '^piriform$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# Types a path into a file sheet's name field. The field's completer lists a folder once it
# has been read; under load that comes after the typing, with the matches of an earlier
# prefix, and the list then takes the next Return or Escape. Typing the last character
# again filters it by the whole name; done when no list has shown for a second and a half.
e2e_type_path() {
    local quiet=0 tries=60
    e2e_type "$1"
    # A slowed program (the sanitizers) shows its completer later: look for as much longer.
    while [ $quiet -lt 3 ] && [ $tries -gt 0 ]; do
        e2e_settle 0.5
        if e2e_popup_up; then
            quiet=0
            e2e_key BackSpace
            e2e_type "${1: -1}"
        else
            quiet=$((quiet + 1))
        fi
        tries=$((tries - 1))
    done
}

e2e_shot() {
    E2E_STEP=$((E2E_STEP + 1))
    import -window root "$E2E_DIR/$(printf '%02d' "$E2E_STEP")-$1.png" 2>/dev/null || true
}

e2e_clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
_e2e_clipboard_filled() { [ -n "$(e2e_clipboard)" ]; }
# The focused field's whole text, copied with Ctrl+A Ctrl+C: the clipboard is emptied
# first and read once the program has filled it, which a slow build takes a while to do.
e2e_copy_field() {
    printf '' | xclip -i -selection clipboard 2>/dev/null
    e2e_key ctrl+a ctrl+c
    e2e_wait 10 _e2e_clipboard_filled
    e2e_clipboard
}

e2e_make_locale() {
    local dir="$E2E_DIR/locales"
    mkdir -p "$dir"
    # localedef may warn and return non-zero while writing a usable locale.
    localedef -i "$1" -f "$2" "$dir/$1.$2" >"$E2E_DIR/localedef.txt" 2>&1
    [ -f "$dir/$1.$2/LC_NUMERIC" ] || e2e_fail "localedef could not make $1.$2: $(cat "$E2E_DIR/localedef.txt")"
    export LOCPATH="$dir"
}

_e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
e2e_cpu_percent() {
    local a b hz
    hz=$(getconf CLK_TCK)
    a=$(_e2e_cpu_ticks "$1")
    sleep "$2"
    b=$(_e2e_cpu_ticks "$1")
    [ -n "$a" ] && [ -n "$b" ] || return 1
    awk -v a="$a" -v b="$b" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.1f\n", (b - a) * 100 / (hz * s) }'
}

# ---- piriform specifics -------------------------------------------------------------------
#   e2e_dialog_item <DLOG id> <item>  prints "x y", the centre of a dialog item in the dialog
#                                     window (items sit at their resource rectangles).
#   e2e_piriform_start <binary> [args...]  starts the app with --echo-console, waits for the
#                                     first trial, stops the continuous run at start and sets
#                                     button 1 to "Once", so that Ctrl+R runs one trial; sets
#                                     E2E_CONTROLS to the Controls window.
#   e2e_piriform_start_once <binary> [args...]  starts the app with --echo-console, the default
#                                     layout (--no-restore) and button 1
#                                     on ("Once"), so that the run at start is one trial; waits
#                                     for it; sets E2E_CONTROLS to the Controls window.
#   e2e_click_controls <x> <y>        clicks in the Controls window's content.
#   e2e_open_menus <window id>        opens a plot window's menus: its menu button at the
#                                     content's top-right corner shows the menu of menus
#                                     (File first, Help last); Down Right then opens File at
#                                     its first item.
#   e2e_run_trial [timeout]           Ctrl+R in the Controls window; waits for one more trial.
#   e2e_menu_command <menu> <item>    a command from the Controls window's Menu (its menu of
#                                     menus): the menu's place among the menus (File 1, Edit 2,
#                                     ... Action 4, Plot 5, Window 6), then the item's place
#                                     among the menu's enabled items.
E2E_RESOURCES="${E2E_RESOURCES:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources/resources.json}"
E2E_TRIAL="% Resp. Pyr."

e2e_dialog_item() {
    python3 - "$E2E_RESOURCES" "$1" "$2" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))["DLOG"][sys.argv[2]]
t, l, b, r = d["items"][int(sys.argv[3]) - 1]["rect"]
print((l + r) // 2, (t + b) // 2)
PY
}

e2e_click_controls() { e2e_click_content "$E2E_CONTROLS" "$1" "$2"; }

e2e_open_menus() {
    e2e_activate "$1"
    e2e_geometry "$1"
    e2e_popup_by e2e_click "$1" $((E2E_W - 9)) 8
}

# Runs the command that opens a pop-up menu (a click) and waits for the menu: a loaded
# program shows it later than any fixed pause, and keys sent before it is up are lost.
# When none has come up, the command is run once more.
e2e_popup_by() {
    "$@"
    e2e_wait 5 e2e_popup_up && return 0
    "$@"
    e2e_wait 5 e2e_popup_up || echo "e2e: no pop-up menu came up" >&2
}

# The length of one trial of a continuous run, as the console shows it: the time between
# two trial lines in a row (at least 0.2 s), in E2E_TRIAL_PERIOD.
_e2e_trial_period() {
    local n start
    n=$(e2e_console_count "$E2E_TRIAL")
    e2e_wait 300 _e2e_console_has "$E2E_TRIAL" $((n + 1)) || return 1
    start=$(date +%s.%N)
    e2e_wait 300 _e2e_console_has "$E2E_TRIAL" $((n + 2)) || return 1
    E2E_TRIAL_PERIOD=$(awk -v a="$start" -v b="$(date +%s.%N)" \
        'BEGIN { p = b - a; print (p < 0.2 ? 0.2 : p) }')
}

# The first trial of a program just started: waits for the network's line, then for the
# first trial's, and keeps the time between them (the first trial's length, as the console
# shows it) in E2E_TRIAL_PERIOD.
e2e_wait_first_trial() {
    local start
    e2e_wait_console "numExFbcon" 1 "${1:-120}" || return 1
    start=$(date +%s.%N)
    e2e_wait_console "$E2E_TRIAL" 1 "${1:-120}" || return 1
    E2E_TRIAL_PERIOD=$(awk -v a="$start" -v b="$(date +%s.%N)" \
        'BEGIN { p = b - a; print (p < 0.2 ? 0.2 : p) }')
}

# After Stop (E2E_TRIALS_AT_STOP trial lines before the click): the stopped trial has
# written its line and no further trial ends within one and a half trial lengths, however
# long a trial takes on this machine (the last trial length the console showed).
_e2e_trials_settled() {
    local n
    n=$(e2e_console_count "$E2E_TRIAL")
    [ "$n" -gt "$E2E_TRIALS_AT_STOP" ] || return 1
    sleep "$(awk -v p="$E2E_TRIAL_PERIOD" 'BEGIN { print p * 1.5 }')"
    [ "$(e2e_console_count "$E2E_TRIAL")" -eq "$n" ]
}

# The run at start is continuous: Run (now "Stop") ends it after the trial in progress.
# Measures a trial's length first, so the wait suits this machine's speed.
e2e_stop_run_at_start() {
    _e2e_trial_period || e2e_fail "the run at start did not go on"
    E2E_TRIALS_AT_STOP=$(e2e_console_count "$E2E_TRIAL")
    e2e_click_controls 92 243
    e2e_wait "$(awk -v p="$E2E_TRIAL_PERIOD" 'BEGIN { t = 10 * p; print (t < 20 ? 20 : int(t)) }')" \
        _e2e_trials_settled || e2e_fail "Stop did not end the run at start"
}
e2e_piriform_start() {
    e2e_start_app "$@" --echo-console
    e2e_wait_first_trial || e2e_fail "the network was not built or the first run did not complete"
    E2E_CONTROLS=$(e2e_wait_window '^Controls( — .+)?$') || e2e_fail "no Controls window"
    e2e_stop_run_at_start
    # Button 1 then reads "Once".
    e2e_click_controls 92 273
    e2e_settle 0.5
}

e2e_piriform_start_once() {
    e2e_start_app "$@" --no-restore --button 1=on --echo-console
    e2e_wait_first_trial || e2e_fail "the network was not built or the first trial did not complete"
    E2E_CONTROLS=$(e2e_wait_window '^Controls$') || e2e_fail "no Controls window"
    e2e_settle 1
}

e2e_run_trial() {
    local before
    before=$(e2e_console_count "$E2E_TRIAL")
    e2e_activate "$E2E_CONTROLS"
    e2e_key ctrl+r
    e2e_wait_console "$E2E_TRIAL" $((before + 1)) "${1:-60}"
}

e2e_menu_command() {
    local i top
    e2e_activate "$E2E_CONTROLS"
    top=$(e2e_content_top "$E2E_CONTROLS")
    e2e_popup_by e2e_click "$E2E_CONTROLS" 20 $((top / 2))
    for ((i = 0; i < $1; i++)); do e2e_key Down; done
    e2e_key Right
    for ((i = 1; i < $2; i++)); do e2e_key Down; done
    e2e_key Return
    e2e_settle 1
}
