#!/bin/bash
# The zoom toggles on every window manager: the title bar's maximise (the request its
# button makes) grows a plot to the usable area, the next one gives it back its own size
# and place, and so on again.
#   zoom_back.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init "zoom_back" "$2"
e2e_start_x 1280x800x24
e2e_piriform_start "$1"

plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
content() { xwininfo -id "$plot" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }'; }
e2e_settle 1
before=$(content)
read -r _ _ before_w before_h <<<"$before"
grown() {
    local w h
    read -r _ _ w h <<<"$(content)"
    [ "$w" -gt $((before_w * 2)) ] && [ "$h" -gt "$before_h" ]
}
back() { [ "$(content)" = "$before" ]; }
for round in 1 2; do
    e2e_wm_maximise "$plot"
    e2e_wait 5 grown || e2e_fail "zoom $round did not grow the plot ($before, now $(content))"
    e2e_settle 1
    e2e_shot "zoomed-$round"
    e2e_wm_maximise "$plot"
    e2e_wait 5 back || e2e_fail "zoom $round did not give the plot back its place ($before, now $(content))"
    e2e_settle 1
    back || e2e_fail "after zoom $round the plot moved again ($before, now $(content))"
    e2e_shot "back-$round"
done
e2e_quit_app
e2e_pass
