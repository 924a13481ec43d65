#!/bin/bash
# The wheel zooms a plot around the pointer; an axis whose origin the zoom left behind
# stays at the edge it left by (the spike-count plot's x axis runs along its bottom, so it
# stays in the bottom half, with its label under it), and so does a middle-button pan.
#   wheel_zoom.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init "wheel_zoom" "$2"
e2e_start_x
e2e_piriform_start "$1"
plot=$(e2e_wait_window '^Pyramidal Cell Spike Counts$') || e2e_fail "no spike-count window"

# "x y" of the plot's axes: the column with the longest dark vertical run (a bar's edge
# may win there) and the row with the longest dark horizontal run (the x axis), as
# fractions of the window's width and height.
axes() {
    local w h
    e2e_geometry "$plot"
    w=$E2E_W h=$E2E_H
    import -window "$plot" -colorspace gray -depth 8 gray:- 2>/dev/null |
        /usr/bin/python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
px = sys.stdin.buffer.read()
dark = lambda x, y: px[y * w + x] < 80
def run(cells):
    best = cur = 0
    for d in cells:
        cur = cur + 1 if d else 0
        best = max(best, cur)
    return best
# Inside the window edges, which may have dark pixels of their own.
cols, rows = range(w // 20, w - w // 20), range(h // 20, h - h // 20)
col = max(cols, key=lambda x: run(dark(x, y) for y in rows))
row = max(rows, key=lambda y: run(dark(x, y) for x in cols))
print("%.2f %.2f" % (col / w, row / h))' "$w" "$h"
}
at_bottom() {
    local x y
    read -r x y <<<"$(axes)"
    echo "axes of the spike-count plot at $x, $y ($1)"
    awk -v y="$y" 'BEGIN { exit !(y > 0.5) }'
}
at_bottom "before" || e2e_fail "the x axis does not start at the bottom"
e2e_activate "$plot"
e2e_geometry "$plot"
xdotool mousemove --window "$plot" $((E2E_W / 2)) $((E2E_H / 2))
for _ in 1 2 3; do
    xdotool click 4  # the wheel, away from the user: zoom in
    sleep 0.3
done
e2e_settle 1
e2e_shot wheel-zoom
at_bottom "after the wheel" || e2e_fail "the wheel zoom moved the x axis away from the bottom"

# A pan to the right and up: lower values come into view, the origin stays inside.
xdotool mousedown 2
xdotool mousemove_relative -- 30 -20
sleep 0.2
xdotool mousemove_relative -- 30 -20
sleep 0.2
xdotool mouseup 2
e2e_settle 1
e2e_shot pan
at_bottom "after the pan" || e2e_fail "the pan moved the x axis away from the bottom"
e2e_quit_app
e2e_pass
