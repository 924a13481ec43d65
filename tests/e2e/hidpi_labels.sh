#!/bin/bash
# With the desktop's font resolution at 144 dpi (Xft.dpi, a 1.5 scale) on a 1280x800
# screen, the short Glomeruli window keeps its y label clear of the map: no text stands
# left of the map in the rows the map covers (the label's lines that do not fit are left
# out, not drawn under it).
#   hidpi_labels.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init hidpi_labels "$2"
e2e_start_x 1280x800x24
# What xrdb -merge would set: the resource the toolkit reads its font resolution from.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t144\n'
e2e_piriform_start_once "$1"
glom=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
e2e_settle 1
e2e_shot start-up
import -window "$glom" "$E2E_DIR/glomeruli.png" || e2e_fail "no picture of the Glomeruli window"

# The map: its blue and cyan cells, and the black ones beside them. Text: dark pixels left
# of the map (its axis aside).
verdict=$(convert "$E2E_DIR/glomeruli.png" -depth 8 txt:- | awk -F'[,: ()]+' '
    NR == 1 { next }
    { x = $1; y = $2; r = $3; g = $4; b = $5; n++; X[n] = x; Y[n] = y
      dark[n] = r < 90 && g < 90 && b < 90
      if (b > 120 && r < 100) { if (top == "" || y < top) top = y; if (y > bottom) bottom = y
                                if (left == "" || x < left) left = x } }
    END {
        if (top == "") { print "no map"; exit }
        # The map may start with black cells: its columns left of the first blue one are
        # mostly dark; a text column is not.
        for (i = 1; i <= n; i++) if (dark[i] && Y[i] >= top && Y[i] <= bottom) col[X[i]]++
        while (left > 0 && col[left - 1] * 2 > bottom - top + 1) left--
        covered = 0
        for (i = 1; i <= n; i++)
            if (dark[i] && X[i] < left - 3 && Y[i] >= top && Y[i] <= bottom) covered++
        print "map rows " top "-" bottom " from column " left ": " covered " text pixels beside it"
    }')
echo "$verdict"
case "$verdict" in
*": 0 text pixels beside it") ;;
*) e2e_fail "the Glomeruli map covers its label ($verdict)" ;;
esac
e2e_quit_app
e2e_pass
