"""Two networks live side by side in one process, each with its own state and settings:
runs taking turns give each network the bits it gives alone (and the batch runner's for
its first run). One run goes at a time: a second thread's run meanwhile is refused."""
import threading

import numpy
import pytest

import piriform
from conftest import same_row

A = dict(seed=1, threads=1)
B = dict(seed=2, params={"gM2P": 20}, buttons={2: True}, duration=0.15, threads=2)


def same_run(x, y):
    assert len(x) == len(y)
    for k, (rx, ry) in enumerate(zip(x.trials, y.trials), start=1):
        assert {n: v for n, v in rx.items() if n != "wall_s"} == \
            {n: v for n, v in ry.items() if n != "wall_s"}
        for what in ("spikes", "input", "v"):
            for ax, ay in zip(getattr(x, what)(k), getattr(y, what)(k)):
                assert numpy.array_equal(ax, ay), (k, what)


def test_runs_taking_turns_give_each_network_its_own_bits(batch):
    ref_a = batch(["--seed", "1", "--threads", "1", "--trials", "2"]).rows
    ref_b = batch(["--seed", "2", "--param", "gM2P=20", "--button", "2=on", "--duration",
                   "0.15", "--threads", "1", "--trials", "1"]).rows
    a, b = piriform.Network(**A), piriform.Network(**B)
    a1 = a.run(trials=2, record=True)
    b1 = b.run(trials=1, record=True)
    a2 = a.run(trials=1, record=True)
    b2 = b.run(trials=2, record=True)
    for row, text in zip(a1.trials, ref_a):
        same_row(row, text)
    same_row(b1.trials[0], ref_b[0], skip=("wall_s", "threads"))
    assert b2.trials[0]["duration"] == 0.15 and a2.trials[0]["duration"] == 0.3
    assert b2.v(1)[1].shape[1] == 1501 and a2.v(1)[1].shape[1] == 3001

    # Each network alone, one run after the other: the same as with the turns.
    alone_a = piriform.Network(**A)
    same_run(alone_a.run(trials=2, record=True), a1)
    same_run(alone_a.run(trials=1, record=True), a2)
    del alone_a
    alone_b = piriform.Network(**B)
    same_run(alone_b.run(trials=1, record=True), b1)
    same_run(alone_b.run(trials=2, record=True), b2)


def test_one_run_at_a_time():
    a, b = piriform.Network(seed=3, threads=1), piriform.Network(seed=4, threads=1)
    refused = []

    def meanwhile(done, trials):
        if done == 1:  # a's run is going: b may not start one, nor a new network be built
            for attempt in (lambda: b.run(), lambda: piriform.Network(seed=5)):
                t = threading.Thread(target=lambda: refused.append(_error_of(attempt)))
                t.start()
                t.join()

    a.run(trials=2, progress=meanwhile)
    assert refused == ["a network of this process is running"] * 2
    assert len(b.run()) == 1


def _error_of(call):
    try:
        call()
    except RuntimeError as e:
        return str(e)
    return None
