#!/bin/bash
# A resource file that binds Ctrl+Q twice (to Quit and to the Plot menu's Run): the first
# binding, Quit, keeps the key, start-up says so on standard error, and a real Ctrl+Q
# ends the program (an ambiguous shortcut would make it do nothing).
#   key_bound_twice.sh <piriform binary> <artifact dir>
. "$(dirname "$0")/lib.sh"
e2e_init key_bound_twice "$2"
resources="$E2E_DIR/resources.json"
/usr/bin/python3 - "$E2E_RESOURCES" "$resources" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
run = next(i for i in r["MENU"]["134"]["items"] if i.get("text") == "Run")
run["key"] = "Q"
json.dump(r, open(sys.argv[2], "w"))
PY
e2e_start_x
PIRIFORM_RESOURCES="$resources" e2e_piriform_start "$1"
grep -q 'binds Ctrl+Q to "Quit" and to "Run"; the first keeps it' "$E2E_STDERR" ||
    e2e_fail "start-up did not tell of the key bound twice"
plot=$(e2e_wait_window '^Pyramidal Cells$') || e2e_fail "no Pyramidal Cells window"
e2e_activate "$plot"
e2e_shot before-ctrl-q
e2e_quit_app
e2e_pass
