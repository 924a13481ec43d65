"""Ctrl+C during a run: KeyboardInterrupt ends it after the step in progress, the
trials finished before it stay in last_result (the cut one is left out), and the network
runs on. The steps run without the GIL: a Python thread sends the signal mid-run."""
import os
import signal
import threading

import pytest

import piriform
from conftest import same_row

TRIALS = 40


def interrupt_soon():
    # From another thread while the main thread is inside run(): the signal's Python
    # handler runs on the main thread at its next check, the poll after a step.
    threading.Timer(0.01, os.kill, (os.getpid(), signal.SIGINT)).start()


def test_ctrl_c_mid_run_keeps_the_finished_trials(batch):
    ref = batch(["--seed", "4", "--threads", "1", "--trials", "3"])
    net = piriform.Network(seed=4, threads=2)
    started = []

    def after_trial(done, trials):
        assert trials == TRIALS
        if done == 1:
            started.append(threading.get_ident())
            interrupt_soon()

    with pytest.raises(KeyboardInterrupt):
        net.run(trials=TRIALS, record=True, progress=after_trial)
    res = net.last_result
    assert res.interrupted and started
    assert 1 <= len(res) < TRIALS
    for row, text in zip(res.trials, ref.rows):
        same_row(row, text, skip=("wall_s", "threads"))
    for k in range(1, len(res) + 1):  # every trial kept ran all its steps
        assert res.v(k)[1].shape == (5, 3001)
    # The console keeps the reports (three lines) of every trial that ended, the cut
    # one's too, marked "(stopped)" (none is cut when the signal came at a trial's last
    # step).
    assert len(res.console) in (3 * len(res), 3 * len(res) + 4)
    if len(res.console) > 3 * len(res):
        assert res.console[-1] == "(stopped)"
    assert res.console.count("(stopped)") <= 1
    # The network goes on from where it stopped.
    again = net.run(trials=1)
    assert len(again) == 1 and not again.interrupted


def test_an_exception_of_progress_ends_the_run_after_that_trial(batch):
    ref = batch(["--seed", "9", "--threads", "1", "--trials", "2"])
    net = piriform.Network(seed=9, threads=1)

    def stop_after_two(done, trials):
        if done == 2:
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        net.run(trials=5, progress=stop_after_two)
    res = net.last_result
    assert res.interrupted and len(res) == 2
    for row, text in zip(res.trials, ref.rows):
        same_row(row, text)
