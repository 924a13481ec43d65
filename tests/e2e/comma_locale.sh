#!/bin/bash
# Under a decimal-comma locale (LANG=de_DE.UTF-8) every number people and programs read uses
# ".": the console, a dialog's fields (shown and read back), the saved text and the batch
# runner's TSV.
#   comma_locale.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init comma_locale "$2"
e2e_make_locale de_DE UTF-8
unset LC_ALL LC_NUMERIC
export LANG=de_DE.UTF-8
batch="$(dirname "$1")/piriform-batch"
comma='[0-9],[0-9]'

# The batch runner: options read with ".", the TSV and the console written with ".".
"$batch" --trials 1 --seed 7 --duration 0.05 --tsv "$E2E_DIR/trials.tsv" \
    >"$E2E_DIR/batch-console.txt" 2>"$E2E_DIR/batch-stderr.txt" ||
    e2e_fail "piriform-batch failed: $(cat "$E2E_DIR/batch-stderr.txt")"
grep -q '[0-9]\.[0-9]' "$E2E_DIR/trials.tsv" || e2e_fail "no decimal numbers in the TSV"
! grep -q "$comma" "$E2E_DIR/trials.tsv" || e2e_fail "the TSV has decimal commas: $(head -3 "$E2E_DIR/trials.tsv")"
! grep -q "$comma" "$E2E_DIR/batch-console.txt" || e2e_fail "the batch console has decimal commas"

e2e_start_x
e2e_piriform_start "$1"
grep -qE "^% Resp\. Pyr\. = [0-9]+\.[0-9]+$" "$E2E_CONSOLE" || e2e_fail "no decimal point in the console"
! grep -q "$comma" "$E2E_CONSOLE" || e2e_fail "the console has decimal commas"

# Run Timing shows the duration with "." and reads a typed "0.6" as 0.6.
field_text() {  # the selected field's text, by the clipboard
    e2e_key ctrl+a ctrl+c
    e2e_clipboard
}
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+t
dlg=$(e2e_wait_window '^Run Timing$' 10) || e2e_fail "Ctrl+T did not open Run Timing"
e2e_wait_active "$dlg" || e2e_fail "Run Timing did not get the keyboard"
shown=$(field_text)
[ "$shown" = "0.3" ] || e2e_fail "the duration field shows '$shown'"
e2e_type "0.6"
e2e_shot run-timing
e2e_key Return
e2e_wait_gone "$dlg" 5 || e2e_fail "Run Timing did not take 0.6"
e2e_activate "$E2E_CONTROLS"
e2e_key ctrl+t
dlg=$(e2e_wait_window '^Run Timing$' 10) || e2e_fail "Ctrl+T did not open Run Timing"
e2e_wait_active "$dlg" || e2e_fail "Run Timing did not get the keyboard"
shown=$(field_text)
[ "$shown" = "0.6" ] || e2e_fail "0.6 typed into the duration came back as '$shown'"
e2e_key Escape
e2e_wait_gone "$dlg" 5 || e2e_fail "Escape did not cancel Run Timing"

e2e_run_trial 90 || e2e_fail "no run after Run Timing"
! grep -q "$comma" "$E2E_CONSOLE" || e2e_fail "the console has decimal commas"
e2e_shot after-run

# The saved text of a plot.
plot=$(e2e_wait_window '^Total Rate and Input$') || e2e_fail "no Total Rate and Input window"
e2e_click_content "$plot" 60 60
e2e_key ctrl+s
sheet=$(e2e_wait_window '^Save Plot Data$' 10) || e2e_fail "Ctrl+S did not open the save sheet"
e2e_wait_active "$sheet" || e2e_fail "the save sheet did not get the keyboard"
e2e_type_path "$E2E_DIR/rates.txt"
e2e_key Return
e2e_wait 10 test -s "$E2E_DIR/rates.txt" || e2e_fail "the save did not write rates.txt"
grep -q '[0-9]\.[0-9]' "$E2E_DIR/rates.txt" || e2e_fail "no decimal numbers in the saved text"
! grep -q "$comma" "$E2E_DIR/rates.txt" || e2e_fail "the saved text has decimal commas"
e2e_quit_app
e2e_pass
