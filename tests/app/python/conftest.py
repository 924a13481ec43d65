"""Shared helpers of the Python module's tests: the batch runner of the same build
(PIRIFORM_BATCH) run into a scratch folder, its outputs read back, and comparisons."""
import csv
import os
import subprocess

import h5py
import numpy
import pytest

BATCH = os.environ.get("PIRIFORM_BATCH", "piriform-batch")


class BatchRun:
    def __init__(self, folder, args):
        self.tsv = os.path.join(folder, "run.tsv")
        self.record = os.path.join(folder, "run.h5")
        done = subprocess.run([BATCH, *args, "--tsv", self.tsv, "--record", self.record],
                              capture_output=True, text=True, check=True)
        self.console = done.stdout.splitlines()
        with open(self.tsv, newline="") as f:
            self.rows = list(csv.DictReader(f, delimiter="\t"))


@pytest.fixture
def batch(tmp_path):
    """batch(args) runs piriform-batch with --tsv and --record into tmp_path."""
    return lambda args: BatchRun(str(tmp_path), args)


def batch_error(args):
    """The message piriform-batch refuses args with (its first line, without the name)."""
    done = subprocess.run([BATCH, *args], capture_output=True, text=True)
    assert done.returncode == 2, done.stderr
    first = done.stderr.splitlines()[0]
    assert first.startswith("piriform-batch: ")
    return first[len("piriform-batch: "):]


def batch_warnings(args):
    """The warnings piriform-batch gives for args (it runs them), without the prefix."""
    done = subprocess.run([BATCH, *args], capture_output=True, text=True, check=True)
    prefix = "piriform-batch: warning: "
    return [line[len(prefix):] for line in done.stderr.splitlines() if line.startswith(prefix)]


def same_row(python_row, text_row, skip=("wall_s",)):
    """A row of Result.trials against the TSV's row: every column, the same value."""
    assert list(python_row) == list(text_row), "columns differ"
    for name, value in python_row.items():
        if name in skip:
            continue
        assert type(value)(text_row[name]) == value, (name, value, text_row[name])


def same_hdf5(a, b, skip=("wall_s",), path="/"):
    """Two HDF5 groups hold the same attributes, groups and datasets (bit for bit)."""
    assert sorted(a.attrs) == sorted(b.attrs), path
    for name in a.attrs:
        if name not in skip:
            assert a.attrs[name] == b.attrs[name], (path, name, a.attrs[name], b.attrs[name])
    assert sorted(a.keys()) == sorted(b.keys()), path
    for name in a:
        if name in skip:  # a column kept as a dataset (the SONATA layout's /trials)
            continue
        if isinstance(a[name], h5py.Dataset):
            x, y = a[name][()], b[name][()]
            assert x.dtype == y.dtype and x.shape == y.shape, (path, name)
            assert x.tobytes() == y.tobytes(), (path, name)
        else:
            same_hdf5(a[name], b[name], skip, path + name + "/")


def same_events(arrays, dataset_group):
    """Result arrays against a record's datasets; the record keeps traces as float32, the
    result the step's float64, so a trace must round to the record's values exactly."""
    cells, values = arrays
    names = ("cell", "trace") if "trace" in dataset_group else ("cell", "time")
    for array, name in zip((cells, values), names):
        expected = dataset_group[name][()]
        if name == "trace":
            assert array.dtype == numpy.float64 and expected.dtype == numpy.float32, name
            array = array.astype(numpy.float32)
        assert array.dtype == expected.dtype and array.shape == expected.shape, name
        assert numpy.array_equal(array, expected), name
