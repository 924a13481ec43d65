#!/bin/bash
# The export sheet's choice of style: a plot's right-click "Export PNG (2x)..." opens the
# sheet with "Screen picture" and "Paper figure" in its file types; the paper figure has
# the colour scale beside the map (its title and text are probed by the picture tests), the
# screen picture none, and the window keeps showing the plot as before. Under a decimal-comma locale (the figure's
# numbers are the C locale's).
#   export_paper.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init export_paper "$2"
e2e_make_locale de_DE UTF-8
unset LC_ALL LC_NUMERIC
export LANG=de_DE.UTF-8
e2e_start_x 1280x800x24
e2e_piriform_start_once "$1" --seed 1
plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
out="$E2E_DIR/out"
mkdir -p "$out"
import -window "$plot" "$E2E_DIR/window-before.png" 2>/dev/null

# export <file> <keys after the name>: the sheet from the plot's right-click menu (its
# eighth item), the full path typed into the name field, then the keys, then Return.
export_picture() {
    e2e_activate "$plot"
    e2e_geometry "$plot"
    e2e_popup_by xdotool mousemove --window "$plot" $((E2E_W / 3)) $((E2E_H / 2)) click 3
    e2e_key Down Down Down Down Down Down Down Down
    e2e_shot "menu-${1%.png}"
    e2e_key Return
    local sheet
    sheet=$(e2e_wait_window '^Export PNG ' 10) || e2e_fail "Export PNG (2x) opened no sheet"
    e2e_wait_active "$sheet" || e2e_fail "the export sheet did not get the keyboard"
    e2e_type_path "$out/$1"
    local name="${1%.png}"
    shift
    [ $# -gt 0 ] && e2e_key "$@"
    e2e_settle 0.5
    e2e_shot "sheet-$name"
    e2e_key Return
    e2e_wait_gone "$sheet" 10 || e2e_fail "the export sheet stayed up"
}

export_picture screen.png
e2e_wait 10 test -s "$out/screen.png" || e2e_fail "the screen picture was not written"
# Tab moves from the name to the file types; Down picks the second, "Paper figure".
export_picture paper.png Tab Down
e2e_wait 10 test -s "$out/paper.png" || e2e_fail "the paper figure was not written"

# Whether a picture shows a colour bar: a column in its right third running white, cyan,
# blue, black from top to bottom.
probe() {
    local size w h
    size=$(identify -format '%w %h' "$1") || e2e_fail "cannot read $1"
    read -r w h <<<"$size"
    convert "$1" -depth 8 rgb:- | /usr/bin/python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
px = sys.stdin.buffer.read()
def rgb(x, y):
    i = (y * w + x) * 3
    return px[i], px[i + 1], px[i + 2]
def stop(c):
    r, g, b = c
    if r < 40 and g < 40 and b < 40: return "k"
    if r > 225 and g > 225 and b > 225: return "w"
    if r < 40 and g < 60 and b > 215: return "b"
    if r < 40 and g > 215 and b > 215: return "c"
    return "."
bar = 0
for x in range(w - 1, 2 * w // 3, -1):
    seen = ""
    for y in range(h):
        s = stop(rgb(x, y))
        if s != "." and (not seen or seen[-1] != s): seen += s
    if "wcbk" in seen: bar = 1; break
print(w, h, "bar" if bar else "no-bar")
' "$w" "$h"
}
screen=$(probe "$out/screen.png")
paper=$(probe "$out/paper.png")
echo "screen picture: $screen; paper figure: $paper"
read -r sw sh _ <<<"$screen"
read -r pw ph _ <<<"$paper"
[ "$pw" = "$sw" ] && [ "$ph" = "$sh" ] || e2e_fail "the paper figure is $pw x $ph, the screen picture $sw x $sh"
[[ "$screen" == *" no-bar" ]] || e2e_fail "the screen picture shows a colour bar: $screen"
[[ "$paper" == *" bar" && "$paper" != *"no-bar" ]] || e2e_fail "the paper figure has no colour bar: $paper"

# The window shows the plot as before, with the definitions' own labels.
e2e_settle 0.5
import -window "$plot" "$E2E_DIR/window-after.png" 2>/dev/null
diff=$(compare -metric AE "$E2E_DIR/window-before.png" "$E2E_DIR/window-after.png" null: 2>&1)
[ "${diff%% *}" = 0 ] || e2e_fail "the window changed after the export: $diff pixels"
cp "$out/paper.png" "$E2E_DIR/paper-figure.png"

e2e_activate "$E2E_CONTROLS"
e2e_quit_app
e2e_pass
