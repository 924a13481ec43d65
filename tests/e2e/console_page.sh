#!/bin/bash
# The console of the Controls window keeps a trial's three lines on one page: after the
# console is wiped for want of room, its first line is a trial's first ("Odor = ..."),
# never the middle of a report. Trials run one by one (Once) until the first wipe.
#   console_page.sh <piriform binary> <artifact dir> <width>x<height>
. "$(dirname "$0")/lib.sh"
size="$3"
e2e_init "console_page_$size" "$2"
e2e_start_x "${size}x24"
e2e_piriform_start_once "$1"
e2e_settle 1

# The console's text lines as pictures: runs of rows with dark pixels in the Controls
# window's lower part (above the seed line), of which the console's are the last ones 18
# rows apart (the buttons' titles stand 30 apart); each line's label part (left of the
# "=" column) is kept as <name>-<n>.png. Prints the count.
console_lines() {
    local shot="$E2E_DIR/controls-$1.png" rows
    import -window "$E2E_CONTROLS" "$shot" || e2e_fail "no picture of the Controls window"
    e2e_geometry "$E2E_CONTROLS"
    local top=$((E2E_H / 3)) bottom=$((E2E_H - 20))
    rows=$(convert "$shot" -crop "$((E2E_W - 20))x$((bottom - top))+10+$top" +repage -depth 8 txt:- |
        awk -F'[,: ()]+' 'NR > 1 && $3 < 128 && $4 < 128 && $5 < 128 { dark[$2] = 1 }
            END {
                for (y = 0; y < 10000; y++) {
                    if (dark[y] && !on) { n++; s[n] = y; on = 1 }
                    if (!dark[y] && on) { h[n] = y - s[n]; on = 0 }
                }
                first = n
                while (first > 1 && s[first] - s[first - 1] >= 17 && s[first] - s[first - 1] <= 19) first--
                for (i = first; i <= n; i++) print s[i], h[i]
            }')
    local n=0 y h
    while read -r y h; do
        [ -n "$y" ] || continue
        n=$((n + 1))
        # The label: from the left edge to just before the middle (the "=" column).
        convert "$shot" -crop "$((E2E_W / 2 - 20))x${h}+10+$((top + y))" +repage \
            "$E2E_DIR/$1-$n.png"
    done <<<"$rows"
    echo "$n"
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# The first page: numExFbcon, then the first trial's Odor line, the template of a trial's
# first line.
[ "$(console_lines first)" -ge 4 ] || e2e_fail "the first page does not hold the first trial"
cp "$E2E_DIR/first-2.png" "$E2E_DIR/odor.png"
for ((trial = 2; trial <= 40; trial++)); do
    e2e_run_trial || e2e_fail "trial $trial did not run"
    e2e_settle 0.5
    n=$(console_lines page)
    same_picture "$E2E_DIR/page-1.png" "$E2E_DIR/first-1.png" && continue  # not wiped yet
    e2e_shot wiped
    echo "the console was wiped before trial $trial's report; it shows $n lines"
    same_picture "$E2E_DIR/page-1.png" "$E2E_DIR/odor.png" ||
        e2e_fail "after the wipe the console starts in the middle of a trial's report"
    e2e_quit_app
    e2e_pass
done
e2e_fail "40 trials did not fill the console"
