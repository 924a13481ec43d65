#!/bin/sh
# Imports the Python module installed in SITE with Debian's python3 from FOLDER, checks
# that it is that copy, and prints the console of seed 1's first trial as piriform-batch
# --seed 1 --trials 1 prints it.
#   python_trial.sh SITE FOLDER
set -eu
cd "$2"
PYTHONPATH=$1 /usr/bin/python3 - "$1" <<'PY'
import os, sys
import piriform
site = os.path.realpath(sys.argv[1])
assert os.path.realpath(piriform.__file__).startswith(site + os.sep), piriform.__file__
net = piriform.Network(seed=1)
res = net.run(trials=1)
print("\n".join(net.console + res.console))
PY
