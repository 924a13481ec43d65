#!/usr/bin/env python3
"""Benchmarks of the Python module against piriform-batch (figures, not tests):

  import    seconds to import piriform in a fresh interpreter (median of 9)
  start-up  seconds to build the network: Network() against the batch runner's process
            time before its first trial
  trial     a trial's wall time (the rows' wall_s, measured alike in both) with the same
            seed and thread count, median over every trial of REPEATS runs of TRIALS
            trials each, the two programs taking turns; and run()'s whole time per trial
  at once   two networks (THREADS threads each) running TRIALS trials on two Python
            threads at once against the same two runs one after the other (wall time)

usage: PYTHONPATH=build/python python3 bench/python_module.py build/app/piriform-batch \\
           [THREADS=1] [TRIALS=10] [REPEATS=3]
"""
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

batch = sys.argv[1]
threads = int(sys.argv[2]) if len(sys.argv) > 2 else 1
trials = int(sys.argv[3]) if len(sys.argv) > 3 else 10
repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 3
python = "/usr/bin/python3"

IMPORT = """
import sys, time
t = time.perf_counter()
import piriform
print(time.perf_counter() - t, "numpy" in sys.modules)
"""

RUN = """
import json, sys, time
import piriform
t = time.perf_counter()
net = piriform.Network(seed=1, threads=%d)
built = time.perf_counter() - t
t = time.perf_counter()
res = net.run(trials=%d)
ran = time.perf_counter() - t
print(json.dumps({"build": built, "run": ran, "wall": [r["wall_s"] for r in res.trials]}))
"""

imports = []
for _ in range(9):
    out = subprocess.run([python, "-c", IMPORT], capture_output=True, text=True,
                         check=True).stdout.split()
    imports.append(float(out[0]))
    numpy_loaded = out[1] == "True"
print("import: median %.4f s (min %.4f, max %.4f); numpy imported: %s"
      % (statistics.median(imports), min(imports), max(imports), numpy_loaded))

py_wall, batch_wall, py_run, py_build, batch_startup = [], [], [], [], []
with tempfile.TemporaryDirectory() as scratch:
    tsv = os.path.join(scratch, "b.tsv")
    for _ in range(repeats):
        t = time.perf_counter()
        subprocess.run([batch, "--seed", "1", "--threads", str(threads), "--trials",
                        str(trials), "--tsv", tsv], capture_output=True, check=True)
        whole = time.perf_counter() - t
        with open(tsv) as f:
            walls = [float(r["wall_s"]) for r in csv.DictReader(f, delimiter="\t")]
        batch_wall += walls
        batch_startup.append(whole - sum(walls))
        out = subprocess.run([python, "-c", RUN % (threads, trials)], capture_output=True,
                             text=True, check=True).stdout
        r = json.loads(out)
        py_wall += r["wall"]
        py_run.append(r["run"] / trials)
        py_build.append(r["build"])

b, p = statistics.median(batch_wall), statistics.median(py_wall)
print("trial (threads %d, %d x %d trials): piriform-batch %.2f ms, Python %.2f ms: %.3fx; "
      "run() per trial %.2f ms" % (threads, repeats, trials, b * 1e3, p * 1e3, p / b,
                                   statistics.median(py_run) * 1e3))
print("start-up: Network() %.3f s; piriform-batch before its first trial %.3f s "
      "(the whole process: exec, Qt, start-up)"
      % (statistics.median(py_build), statistics.median(batch_startup)))

AT_ONCE = """
import json, threading, time
import piriform
nets = [piriform.Network(seed=s, threads=%d) for s in (1, 2)]
t = time.perf_counter()
for n in nets:
    n.run(trials=%d)
apart = time.perf_counter() - t
workers = [threading.Thread(target=n.run, kwargs={"trials": %d}) for n in nets]
t = time.perf_counter()
for w in workers:
    w.start()
for w in workers:
    w.join()
print(json.dumps({"apart": apart, "together": time.perf_counter() - t}))
"""
apart, together = [], []
for _ in range(repeats):
    r = json.loads(subprocess.run([python, "-c", AT_ONCE % (threads, trials, trials)],
                                  capture_output=True, text=True, check=True).stdout)
    apart.append(r["apart"])
    together.append(r["together"])
a, t = statistics.median(apart), statistics.median(together)
print("at once: two networks of %d thread(s), %d trials each: one after the other %.2f s, "
      "on two Python threads at once %.2f s: %.2fx faster" % (threads, trials, a, t, a / t))
