"""Network.from_session(path) runs what piriform-batch --session path runs: the same
console lines, rows and record, with the session's seed, parameters, buttons, run timing,
threads and plot limits, changed by keywords as by the batch runner's options; a bad
file is refused with the batch runner's message and warnings are the same."""
import json
import warnings

import h5py
import pytest

import piriform
from conftest import BatchRun, batch_error, batch_warnings, same_hdf5, same_row

RASTER = {"title": "Piriform Raster",
          "x": {"left": 0.05, "right": 0.15, "origin": 0, "tick_spacing": 0.05,
                "label": "Time (s)"},
          "y": {"bottom": 0, "top": 12450, "origin": 0, "tick_spacing": 1000, "label": "Cell"},
          "text_size": 12, "time_axis": False, "shown": True, "held": [False, True]}
# Everything a session sets, a parameter this model does not have and a key of a newer
# writer; MBackground 15 makes the default arrangement's tables overflow (console lines).
FULL = {"format": "piriform session", "format_version": 1, "seed": 21,
        "parameters": {"gM2P": 18, "Odor": 3, "MBackground": 15, "gNotThere": 2},
        "buttons": [False, False, True, False, False],
        "run_timing": {"duration": 0.2, "dt": 0.0002, "dt_plot": 0.0006,
                       "auto_plot_interval": False, "fine": True},
        "threads": 2, "plots": [RASTER], "a_newer_key": {"x": 1}}
SHORT = {"format": "piriform session", "format_version": 1,
         "run_timing": {"duration": 0.1, "dt": 0.0001, "dt_plot": 0.0001,
                        "auto_plot_interval": True, "fine": False}}

# (the session, Network.from_session keywords, the batch runner's options of the same)
CASES = [
    (FULL, {}, []),
    (FULL, dict(seed=8, params={"gM2P": 12}, buttons={3: False}, duration=0.15, threads=1),
     ["--seed", "8", "--param", "gM2P=12", "--button", "3=off", "--duration", "0.15",
      "--threads", "1"]),
    (SHORT, dict(seed=3), ["--seed", "3"]),
]


def write(tmp_path, session, name="lesson.piriform"):
    path = tmp_path / name
    path.write_text(json.dumps(session))
    return path


@pytest.mark.parametrize("session,kwargs,args", CASES)
def test_from_session_runs_what_the_batch_runner_runs(tmp_path, session, kwargs, args):
    path = write(tmp_path, session)
    ref = BatchRun(str(tmp_path), ["--session", str(path), "--trials", "2", *args])
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        net = piriform.Network.from_session(path, **kwargs)
    assert [str(w.message) for w in seen] == \
        batch_warnings(["--session", str(path), *args, "--trials", "1"])
    res = net.run(trials=2, record=True)
    assert net.console + res.console == ref.console
    assert len(res.trials) == len(ref.rows) == 2
    # An automatic thread count is the machine's choice at the time (the guard may give up
    # the team under load), not part of the bits: compared only when the count is given.
    skip = ("wall_s",) if "threads" in session or "threads" in kwargs else ("wall_s", "threads")
    for row, text in zip(res.trials, ref.rows):
        same_row(row, text, skip=skip)
    written = tmp_path / "python.h5"
    res.to_hdf5(written)
    with h5py.File(ref.record) as a, h5py.File(written) as b:
        same_hdf5(a, b, skip=skip)
    if session is FULL and not kwargs:
        assert any(line == "OVERFLOW" for line in res.console)
        row = res.trials[0]
        assert (row["seed"], row["param_gM2P"], row["button3"], row["duration"],
                row["threads"]) == (21, 18, 1, 0.2, 2)


def test_a_session_without_a_seed_takes_the_clocks(tmp_path):
    path = write(tmp_path, SHORT)
    first = piriform.Network.from_session(path, threads=1)
    assert 1 <= first.seed <= 2147483646
    again = piriform.Network.from_session(path, seed=first.seed)
    a, b = first.run().trials[0], again.run().trials[0]
    assert a["seed"] == b["seed"] == first.seed and a["duration"] == 0.1
    assert {k: v for k, v in a.items() if k not in ("wall_s", "threads")} == \
        {k: v for k, v in b.items() if k not in ("wall_s", "threads")}


BAD = [
    ("missing.piriform", None),
    ("truncated.piriform", '{"format": "piriform session", "format_version": 1, "seed": '),
    ("nan.piriform", '{"format": "piriform session", "format_version": 1, '
                     '"parameters": {"gM2P": NaN}}'),
    ("type.piriform", '{"format": "piriform session", "format_version": 1, "seed": "one"}'),
    ("newer.piriform", '{"format": "piriform session", "format_version": 99}'),
    ("timing.piriform", '{"format": "piriform session", "format_version": 1, "run_timing": '
                        '{"duration": 0.3, "dt": 0.5, "dt_plot": 0.1, '
                        '"auto_plot_interval": false, "fine": true}}'),
]


@pytest.mark.parametrize("name,text", BAD)
def test_a_bad_session_raises_the_batch_runners_message(tmp_path, name, text):
    path = tmp_path / name
    if text is not None:
        path.write_text(text)
    with pytest.raises(ValueError) as refused:
        piriform.Network.from_session(path)
    assert str(refused.value) == batch_error(["--session", str(path)])
