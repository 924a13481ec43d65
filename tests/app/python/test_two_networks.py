"""Two networks live side by side in one process, each with its own state and settings:
runs taking turns, and runs at once on two Python threads, give each network the bits it
gives alone in a process of its own (the batch runner's). A network runs one run at a
time: a second run of it meanwhile is refused."""
import threading

import h5py
import numpy

import piriform
from conftest import BatchRun, same_hdf5, same_row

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


def run_at_once(networks, **run):
    """Runs each network on a Python thread of its own; after its first trial each waits
    for the others' first trial, so the runs are under way at the same time."""
    meet = threading.Barrier(len(networks), timeout=60)
    results, errors = [None] * len(networks), []

    def after_trial(done, trials):
        if done == 1:
            meet.wait()

    def one(i):
        try:
            results[i] = networks[i].run(progress=after_trial, **run)
        except BaseException as e:  # reported by the test, not lost in the thread
            errors.append(e)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(len(networks))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors, errors
    return results


def test_runs_at_once_give_the_bits_of_separate_processes(batch, tmp_path):
    # Each network's run against the batch runner's in a process of its own: rows,
    # console lines and the trial record, bit for bit.
    runs = [(dict(seed=11, params={"gM2P": 16}, threads=2),
             ["--seed", "11", "--param", "gM2P=16"]),
            (dict(seed=12, buttons={3: True, 4: False}, duration=0.2, threads=1),
             ["--seed", "12", "--button", "3=on", "--button", "4=off", "--duration", "0.2"])]
    refs = []
    for i, (_, args) in enumerate(runs):
        folder = tmp_path / ("batch%d" % i)
        folder.mkdir()
        refs.append(BatchRun(str(folder), args + ["--trials", "3", "--threads", "1"]))
    networks = [piriform.Network(**kwargs) for kwargs, _ in runs]
    results = run_at_once(networks, trials=3, record=True)
    for net, res, ref in zip(networks, results, refs):
        assert net.console + res.console == ref.console
        for row, text in zip(res.trials, ref.rows):
            same_row(row, text, skip=("wall_s", "threads"))
        path = tmp_path / ("python-%d.h5" % net.seed)
        res.to_hdf5(path)
        with h5py.File(ref.record) as expected, h5py.File(path) as written:
            same_hdf5(expected, written, skip=("wall_s", "threads"))


def test_one_network_runs_one_run_at_a_time():
    a, b = piriform.Network(seed=3, threads=1), piriform.Network(seed=4, threads=1)
    meanwhile = []

    def during_a(done, trials):
        if done == 1:  # a's run is going: a may not start another; b and a new one may
            for attempt in (lambda: a.run(), lambda: len(b.run()),
                            lambda: piriform.Network(seed=5).seed):
                t = threading.Thread(target=lambda: meanwhile.append(_outcome(attempt)))
                t.start()
                t.join()

    assert len(a.run(trials=2, progress=during_a)) == 2
    assert meanwhile == ["this network is running (from another thread)", 1, 5]
    assert len(a.run()) == 1


def _outcome(call):
    try:
        return call()
    except RuntimeError as e:
        return str(e)
