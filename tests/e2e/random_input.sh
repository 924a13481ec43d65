#!/bin/bash
# A minute of random input as an impatient person gives it: clicks anywhere in the content of
# the program's windows (plots, Controls, dialogs, alerts), double clicks, Return, Escape, Space, Tab, digits
# and Ctrl+R, never Ctrl+Q. The program must live through it, still answer (a run starts) and
# end with status 0 on Ctrl+Q. E2E_SEED repeats a sequence (it is printed).
#   random_input.sh <piriform binary> <artifact dir> [seconds]
. "$(dirname "$0")/lib.sh"
e2e_init random_input "$2"
seconds="${3:-60}"
seed="${E2E_SEED:-$(date +%s)}"
echo "seed $seed"
RANDOM=$seed
e2e_start_x
e2e_piriform_start "$1"
e2e_shot start

# The windows there at start carry the menus: their clicks go below the menu bar, so no
# menu opens (an open menu could put Quit under the next click).
menu_h=$(e2e_content_top "$E2E_CONTROLS")
[ -n "$menu_h" ] || e2e_fail "could not measure the menu bar"
with_menus=$(xdotool search --onlyvisible --class '^piriform$' 2>/dev/null | sort)

windows() { xdotool search --onlyvisible --class '^piriform$' 2>/dev/null; }
random_click() {  # [2]: a double click
    local list w top i
    mapfile -t list < <(windows)
    [ "${#list[@]}" -gt 0 ] || return 0
    w=${list[RANDOM % ${#list[@]}]}
    e2e_geometry "$w" 2>/dev/null || return 0
    top=0
    grep -qx "$w" <<<"$with_menus" && top=$menu_h
    [ "$E2E_H" -gt $((top + 2)) ] || return 0
    xdotool mousemove --window "$w" $((RANDOM % E2E_W)) $((top + RANDOM % (E2E_H - top)))
    for ((i = 0; i < ${1:-1}; i++)); do
        xdotool mousedown 1
        sleep 0.0$((RANDOM % 10 + 5))
        xdotool mouseup 1
        sleep 0.05
    done
}
keys=(Return Escape space Tab 0 1 2 3 4 5 6 7 8 9 period minus ctrl+r)
actions=0
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
    e2e_app_alive || e2e_fail "the program ended during random input (seed $seed, after $actions actions)"
    r=$((RANDOM % 12))
    if [ $r -lt 3 ]; then
        random_click
    elif [ $r -eq 3 ]; then
        random_click 2  # a plot's double click opens its adjust dialog
    else
        xdotool key --clearmodifiers "${keys[RANDOM % ${#keys[@]}]}"
    fi
    actions=$((actions + 1))
    [ $((actions % 60)) -eq 0 ] && e2e_shot "after-$actions"
    sleep 0.$((RANDOM % 2))$((RANDOM % 10))
done
echo "$actions actions"
e2e_shot end-of-input

# Close what is left: alerts and dialogs by Escape; a dialog whose stored values are bad
# warns again on Cancel, so after a few tries its Defaults (item 3) is clicked first
# whenever a dialog (not an alert, which alternates with it) is in front.
ours() {  # windows that are not the ones there at start
    local w
    for w in $(windows); do grep -qx "$w" <<<"$with_menus" || echo "$w"; done
}
tries=0
while [ -n "$(ours)" ]; do
    e2e_app_alive || e2e_fail "the program ended while its dialogs were closed (seed $seed)"
    [ $tries -lt 40 ] || e2e_fail "dialogs or alerts would not close: $(for w in $(ours); do e2e_window_name "$w"; done)"
    w=$(ours | tail -n 1)
    e2e_activate "$w"
    e2e_geometry "$w"
    if [ $tries -ge 3 ] && [ "$E2E_W" -ne 274 ]; then
        e2e_click "$w" 61 $((E2E_H - 30))  # Defaults sits at the bottom left of each dialog
    fi
    e2e_key Escape
    e2e_settle 0.5
    tries=$((tries + 1))
done
e2e_shot closed

# Still answers: a run of one more trial starts and ends (in Continuous mode one more trial
# also shows the run going); then Quit.
e2e_run_trial 90 || e2e_fail "the program does not answer after random input (seed $seed)"
e2e_quit_app 30
e2e_pass
