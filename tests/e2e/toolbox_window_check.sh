#!/bin/sh
# Runs toolbox_window_check on the X server of xvfb-run and clicks into its window.
#   toolbox_window_check.sh <binary>
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" > "$out" 2>&1 &
pid=$!
t=100
while [ "$t" -gt 0 ] && kill -0 "$pid" 2>/dev/null && ! grep -q '^READY' "$out"; do sleep 0.1; t=$((t - 1)); done
if ! grep -q '^READY' "$out"; then
    echo "FAIL: the window did not show"; cat "$out"; kill "$pid" 2>/dev/null; exit 1
fi
set -- $(grep '^READY' "$out")
xdotool mousemove "$2" "$3" click 1
t=50
while [ "$t" -gt 0 ] && ! grep -q '^CLICK' "$out"; do sleep 0.1; t=$((t - 1)); done
xdotool key ctrl+q
t=100
while [ "$t" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; t=$((t - 1)); done
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
cat "$out"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
grep -q "^CLICK $2 $3\$" "$out" || { echo "FAIL: the click arrived elsewhere"; exit 1; }
grep -q "^QUIT" "$out" || { echo "FAIL: Ctrl+Q did not quit"; exit 1; }
echo "ok"
