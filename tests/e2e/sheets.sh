#!/bin/bash
# The save, print, page setup and export sheets on a plot window keep the keyboard while
# they are up (nothing fights them for it and the program idles), take a typed full path,
# and Escape cancels each one. Each save sheet is titled for what it saves and opens in
# the folder its kind of file was last saved in, also after the program starts again.
#   sheets.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init sheets "$2"
e2e_start_x
app="$1"
mkdir -p "$E2E_DIR/home"  # the sheets' first folder
HOME="$E2E_DIR/home" e2e_piriform_start "$app"
plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window"
out="$E2E_DIR/out"
mkdir -p "$out"

# A person brings the plot forward with a click in it (one click only brings it forward).
front_plot() { e2e_click_content "$plot" 60 60; e2e_settle; }
# The File menu, the first menu behind the plot window's menu button (the content's top
# right corner): Down and Right open it at its first enabled item, Down to the item
# (counted among the enabled items), Return.
file_menu() {
    local i
    front_plot
    e2e_open_menus "$plot"
    e2e_key Down Right
    for ((i = 1; i < $1; i++)); do e2e_key Down; done
    e2e_key Return
}
# Up for a while with no input: it keeps the keyboard and the program uses no processor.
keeps_keyboard() {
    local i cpu
    for i in 1 2 3 4 5 6; do
        _e2e_is_active "$1" || e2e_fail "the $2 sheet lost the keyboard to '$(e2e_active_name)'"
        sleep 0.25
    done
    cpu=$(e2e_cpu_percent "$E2E_APP_PID" 3)
    echo "CPU with the $2 sheet up: $cpu %"
    awk -v c="$cpu" 'BEGIN { exit !(c < 10) }' || e2e_fail "$cpu % CPU with the $2 sheet up and idle"
}
no_new_files() { [ -z "$(ls -A "$out")" ]; }

idle=$(e2e_cpu_percent "$E2E_APP_PID" 3)
echo "CPU of the idle program: $idle %"
awk -v c="$idle" 'BEGIN { exit !(c < 10) }' || e2e_fail "$idle % CPU while idle"

# Save: a typed full path and Return write exactly that file.
front_plot
e2e_key ctrl+s
sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
keeps_keyboard "$sheet" save
target="$out/saved glomeruli.txt"
e2e_type_path "$target"
e2e_shot save-typed
e2e_key Return
e2e_wait 10 test -s "$target" || e2e_fail "Return in the save sheet did not write $target"
e2e_wait_gone "$sheet" 15 || e2e_fail "the save sheet stayed up"
[ "$(ls "$out")" = "saved glomeruli.txt" ] || e2e_fail "the save wrote other files: $(ls "$out")"
rm -f "$target"

# The next one opens where the last one saved: a bare name lands there.
save_bare_name() {
    front_plot
    e2e_key ctrl+s
    sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
    e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
    e2e_key ctrl+a
    e2e_type "$1"
    e2e_key Return
    e2e_wait 10 test -s "$out/$1" ||
        e2e_fail "a bare name did not land in the folder of the last save ($2): $(ls -R "$E2E_DIR/home")"
    e2e_wait_gone "$sheet" 5 || e2e_fail "the save sheet stayed up"
    rm -f "$out/$1"
}
save_bare_name again.txt "the same run"

front_plot
e2e_key ctrl+s
sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_type_path "$out/cancelled.txt"
e2e_key Escape
e2e_wait_gone "$sheet" 15 || e2e_fail "Escape did not cancel the save sheet"

# A file command in the Controls window acts on the plot behind it, here the one whose
# save sheet is up: no second sheet comes, and the sheet keeps working.
front_plot
e2e_key ctrl+s
sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_click_controls 92 120
e2e_key ctrl+s
e2e_settle 1
e2e_shot second-save-from-controls
[ "$(e2e_count_windows '^Save Plot Data$')" -eq 1 ] || e2e_fail "a second save sheet came up"
e2e_activate "$plot"  # back to the plot: its sheet takes the keyboard
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard back"
e2e_key Escape
e2e_wait_gone "$sheet" 15 || e2e_fail "Escape did not cancel the save sheet"

# Print: to a typed PDF path (Tab twice reaches the output file field); one page.
front_plot
e2e_key ctrl+p
sheet=$(e2e_wait_window '^Print$' 10) || e2e_fail "Ctrl+P did not open the print sheet"
e2e_wait_active "$sheet" || e2e_fail "the print sheet did not get the keyboard"
keeps_keyboard "$sheet" print
e2e_key Tab Tab
e2e_type_path "$out/printed.pdf"
e2e_shot print-typed
e2e_key Return
e2e_wait 15 test -s "$out/printed.pdf" || e2e_fail "the print sheet did not print to the typed path"
e2e_wait_gone "$sheet" 15 || e2e_fail "the print sheet stayed up"
e2e_wait 5 sh -c "pdfinfo '$out/printed.pdf' >/dev/null 2>&1" || e2e_fail "the PDF is not complete"
pages=$(pdfinfo "$out/printed.pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" = 1 ] || e2e_fail "the printed PDF has $pages pages"
rm -f "$out/printed.pdf"

front_plot
e2e_key ctrl+p
sheet=$(e2e_wait_window '^Print$' 10) || e2e_fail "Ctrl+P did not open the print sheet"
e2e_wait_active "$sheet" || e2e_fail "the print sheet did not get the keyboard"
e2e_key Escape
e2e_wait_gone "$sheet" 15 || e2e_fail "Escape did not cancel the print sheet"

# Page Setup (File item 8 of the enabled ones, after the five session commands and Hide
# and Save) and Export PNG (item 10): Escape cancels.
for entry in "8|^Page Setup$|page-setup" "10|^Export PNG$|export"; do
    IFS='|' read -r item name what <<<"$entry"
    set -- "$item" "$name" "$what"
    before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
    file_menu "$1"
    sheet=""
    find_new() {
        local w
        for w in $(xdotool search --onlyvisible --name "$2" 2>/dev/null); do
            grep -qx "$w" <<<"$before" || { sheet=$w; return 0; }
        done
        return 1
    }
    e2e_wait 10 find_new "$1" "$2" || e2e_fail "the File menu did not open the $3 sheet"
    e2e_wait_active "$sheet" || e2e_fail "the $3 sheet did not get the keyboard"
    keeps_keyboard "$sheet" "$3"
    e2e_shot "$3"
    e2e_key Escape
    e2e_wait_gone "$sheet" 15 || e2e_fail "Escape did not cancel the $3 sheet"
done
no_new_files || e2e_fail "a cancelled sheet wrote $(ls "$out")"

e2e_run_trial || e2e_fail "no run started after the sheets"
e2e_quit_app

# Started again, the program remembers the folder.
HOME="$E2E_DIR/home" e2e_piriform_start "$app"
plot=$(e2e_wait_window '^Glomeruli$') || e2e_fail "no Glomeruli window after the restart"
save_bare_name restarted.txt "after a restart"
e2e_quit_app
e2e_pass
