#!/bin/sh
# The README's screenshot is a copy of the manual's desktop.png, which the real-X scenario
# makes: it fails when the program's look has moved away from the copy (a window moved,
# a plot changed). Small differences of drawing are allowed: pixels within 10 % of their
# colour, and up to 1 % of the pixels beyond that.
#   readme_screenshot.sh <README's copy> <scenario's desktop.png>
set -eu
copy=$1
fresh=$2
fail() {
    echo "FAIL: $*" >&2
    echo "If the change is meant, copy the new picture: cp $fresh $copy" >&2
    exit 1
}
[ -s "$fresh" ] || fail "no $fresh (the scenario e2e_manual_screens makes it)"
size=$(identify -format '%wx%h' "$copy")
[ "$size" = "$(identify -format '%wx%h' "$fresh")" ] || fail "$copy is $size, the program's picture $(identify -format '%wx%h' "$fresh")"
differing=$(compare -metric AE -fuzz 10% "$copy" "$fresh" null: 2>&1 || true)
w=${size%x*}
h=${size#*x}
echo "pixels differing: $differing of $((w * h))"
[ "$differing" -le $((w * h / 100)) ] 2>/dev/null || fail "$copy differs from the program's picture in $differing pixels"
