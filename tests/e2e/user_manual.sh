#!/bin/bash
# Help > User Manual (the Help menu's third item) hands the manual's first page to the
# desktop's launcher (xdg-open, here a stand-in that notes what it was given), and falls
# back to the Help Topics when no launcher can be started or when no manual is installed
# (a copy of the program in a tree without one); the fallback says why on standard error.
#   user_manual.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init user_manual "$2"
e2e_start_x

launcher="$E2E_DIR/launcher"
opened="$E2E_DIR/opened.txt"
mkdir -p "$launcher" "$E2E_DIR/empty"
cat >"$launcher/xdg-open" <<SH
#!/bin/sh
echo "\$@" >"$opened"
SH
chmod +x "$launcher/xdg-open"

user_manual() {  # Help > User Manual from the raster's menu button
    local plot
    plot=$(e2e_wait_window '^Piriform Raster$') || e2e_fail "no raster window"
    e2e_open_menus "$plot"
    e2e_settle 0.5  # the menu of menus is up before the keys come
    e2e_key Up Right  # Help, at its first item
    e2e_settle 0.8
    e2e_key Down Down
    e2e_settle 0.3
    e2e_shot user-manual-item
    e2e_key Return
}
topics_shown() {  # the fallback: the Help Topics, closed again with Escape
    local topics
    topics=$(e2e_wait_window '^Help Topics$' 10) || e2e_fail "$1: no Help Topics"
    e2e_wait_active "$topics" || e2e_fail "$1: the Help Topics did not take the keyboard"
    e2e_shot "topics-$1"
    e2e_key Escape
    e2e_wait_gone "$topics" 5 || e2e_fail "Escape did not close the Help Topics"
}

# The built manual, beside the build tree's program as beside an installed one.
e2e_piriform_start_once env PATH="$launcher:$PATH" "$1"
user_manual
e2e_wait 10 test -s "$opened" || e2e_fail "the launcher was not started"
url=$(cat "$opened")
page=${url#file://}
[ "$page" != "$url" ] && [ "${page##*/}" = index.html ] || e2e_fail "the launcher was given '$url'"
[ -s "$page" ] && grep -q "piriform user manual" "$page" || e2e_fail "'$url' is not the manual"
e2e_settle 1
[ "$(e2e_count_windows '^Help Topics$')" -eq 0 ] || e2e_fail "the Help Topics opened beside the manual"
e2e_activate "$E2E_CONTROLS"
e2e_quit_app

# No launcher on the PATH (nor any browser): the Help Topics.
rm -f "$opened"
e2e_piriform_start_once env PATH="$E2E_DIR/empty" "$1"
user_manual
topics_shown no-launcher
grep -q "no browser could be started for .*index.html; showing the Help Topics" "$E2E_STDERR" ||
    e2e_fail "the fallback without a launcher is not explained: $(cat "$E2E_STDERR")"
e2e_activate "$E2E_CONTROLS"
e2e_quit_app

# No manual installed: a copy of the program with its resource file in a tree without
# documentation, and no data folders.
mkdir -p "$E2E_DIR/tree/bin"
cp "$1" "$(dirname "$1")/resources.json" "$E2E_DIR/tree/bin/"
e2e_piriform_start_once env PATH="$launcher:$PATH" XDG_DATA_DIRS="$E2E_DIR/empty" \
    "$E2E_DIR/tree/bin/piriform"
user_manual
topics_shown not-installed
[ ! -e "$opened" ] || e2e_fail "the launcher was started without a manual: $(cat "$opened")"
grep -q "the user manual is not installed (searched: $E2E_DIR/tree/share/doc/piriform/manual/index.html, $E2E_DIR/empty/doc/piriform/manual/index.html)" "$E2E_STDERR" ||
    e2e_fail "the places searched are not named: $(cat "$E2E_STDERR")"
e2e_activate "$E2E_CONTROLS"
e2e_quit_app
e2e_pass
