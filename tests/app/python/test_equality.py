"""The same seed and settings give the same bits in Python as in piriform-batch: the TSV
rows, the console, every trial's spikes, input and potentials, and to_hdf5's file
against --record's, for a table of seeds, settings and thread counts (the batch runner
on one thread: every count gives the same bits)."""
import h5py
import pytest

import piriform
from conftest import same_events, same_hdf5, same_row

# (Network keyword arguments, the batch runner's options, trials, record_v)
CASES = [
    (dict(seed=1, threads=1), ["--seed", "1"], 2, [5]),
    (dict(seed=12345, params={"gM2P": 20}, buttons={2: True}, threads=4),
     ["--seed", "12345", "--param", "gM2P=20", "--button", "2=on"], 2, []),
    (dict(seed=7654321, params={"Odor": 7, "c": 2.75}, buttons={3: True, 4: False}, dt=2e-4,
          duration=0.15, dtplot=6e-4, threads=3),
     ["--seed", "7654321", "--param", "Odor=7", "--param", "c=2.75", "--button", "3=on",
      "--button", "4=off", "--dt", "2e-4", "--duration", "0.15", "--dtplot", "6e-4"], 3,
     "12000-12003,9999"),
    (dict(seed=77, params={"MBackground": 15}, threads=2), ["--seed", "77", "--param",
                                                            "MBackground=15"], 2, []),
    (dict(seed=5, threads=0), ["--seed", "5"], 1, []),
]


@pytest.mark.parametrize("kwargs,args,trials,record_v", CASES)
def test_python_gives_the_batch_runners_bits(batch, tmp_path, kwargs, args, trials,
                                             record_v):
    cells = record_v if isinstance(record_v, str) else ",".join(map(str, record_v))
    ref = batch(args + ["--threads", "1", "--trials", str(trials)] +
                (["--record-v", cells] if cells else []))
    net = piriform.Network(**kwargs)
    res = net.run(trials=trials, record=True, record_v=record_v)

    assert net.console + res.console == ref.console
    assert len(res) == len(ref.rows) == trials
    for row, text in zip(res.trials, ref.rows):
        same_row(row, text, skip=("wall_s", "threads"))
    if kwargs["threads"]:
        assert all(row["threads"] == kwargs["threads"] for row in res.trials)

    path = tmp_path / "python.h5"
    res.to_hdf5(path)
    with h5py.File(ref.record) as expected, h5py.File(path) as written:
        same_hdf5(expected, written, skip=("wall_s", "threads"))
        for k in range(1, trials + 1):
            group = expected["trial_%04d" % k]
            same_events(res.spikes(k), group["spikes"])
            same_events(res.input(k), group["input"])
            same_events(res.v(k), group["v"])
    assert res.spikes(1)[0].flags.writeable is False
    with pytest.raises(IndexError):
        res.spikes(trials + 1)


def test_a_second_run_continues_and_rows_without_record(batch):
    # Two runs of 1 trial continue as one run of 2 would not (the odor steps anew), but
    # each run's rows are what the batch runner's run gives for the state it starts from:
    # here the first run alone is checked against it, the second for its own numbering.
    ref = batch(["--seed", "2", "--threads", "1", "--trials", "1"])
    net = piriform.Network(seed=2, threads=1)
    first = net.run()
    same_row(first.trials[0], ref.rows[0])
    second = net.run(trials=2)
    assert [r["trial"] for r in second.trials] == [1, 2]
    assert second.trials[0]["pyramidal_spikes"] != first.trials[0]["pyramidal_spikes"] or \
        second.trials[0]["mitral_spikes"] != first.trials[0]["mitral_spikes"]
    with pytest.raises(RuntimeError, match="not recorded"):
        second.spikes(1)
    frame = second.to_pandas()
    assert list(frame.columns) == list(ref.rows[0]) and len(frame) == 2


def test_to_hdf5_in_the_sonata_layout_and_its_failures(batch, tmp_path):
    ref = batch(["--seed", "6", "--threads", "1", "--trials", "2", "--duration", "0.1",
                 "--record-format", "sonata"])
    res = piriform.Network(seed=6, threads=1, duration=0.1).run(trials=2, record=True)
    path = tmp_path / "python.h5"
    res.to_hdf5(path, format="sonata")
    with h5py.File(ref.record) as expected, h5py.File(path) as written:
        assert "spikes" in written and "trials" in written
        same_hdf5(expected, written, skip=("wall_s",))
    with pytest.raises(ValueError, match="'nwb' is not 'trials' or 'sonata'"):
        res.to_hdf5(path, format="nwb")
    # A place that cannot take the file: OSError naming it, no scratch file left beside it.
    with pytest.raises(OSError, match="no-such-folder"):
        res.to_hdf5(tmp_path / "no-such-folder" / "x.h5")
    (tmp_path / "a-folder").mkdir()
    with pytest.raises(OSError, match="a-folder"):
        res.to_hdf5(tmp_path / "a-folder")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a-folder", "python.h5", "run.h5",
                                                           "run.tsv"]
