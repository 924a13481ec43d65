"""The piriform cortex network in Python.

A spiking network of the olfactory (piriform) cortex: 10000 pyramidal cells (cells 0 to
9999), 1225 feedback interneurons (FBINs, 10000 to 11224) and 1225 feed-forward
interneurons (FFINs, 11225 to 12449), driven by 22500 mitral cells (0 to 22499, in 900
glomeruli of 25) that respond to 100 odors. It is the model of the piriform desktop
program and of piriform-batch, run in this process: the same seed and settings give the
same bits as ``piriform-batch`` (rows, spikes, potentials) on any number of threads.

Units: times in seconds (s), membrane potentials in millivolts (mV), rates in spikes
per second; the parameters' units are in ``parameters()``.

A raster of one trial::

    import piriform, matplotlib.pyplot as plt
    res = piriform.Network(seed=1).run(trials=1, record=True)
    cell, time = res.spikes(1)
    plt.plot(time, cell, ",k"); plt.xlabel("time (s)"); plt.ylabel("cell")
    plt.savefig("raster.png")

Contents:
    parameters()   the parameter table (name, default, slider range, unit, description)
    buttons()      the model's buttons (number, titles, default state)
    Network        a network built from a seed and settings; run() runs trials;
                   Network.from_session(path) the one a saved session sets up
    Result         what a run leaves: TSV rows, spikes, input, potentials, console
    __version__    the program version, as ``piriform-batch --version`` prints it

Networks live side by side: each keeps its own state and settings, and each run
continues from the state its network's last run left (as pressing Run again does).
Networks share nothing, so runs of several networks on several Python threads go at
once, each giving the bits it gives alone; one network runs one run at a time (a second
run of it started meanwhile from another thread raises RuntimeError).
"""

import collections as _collections
import math as _math
import numbers as _numbers
import os as _os
import warnings as _warnings

from . import _piriform

__version__ = _piriform.version
__all__ = ["parameters", "buttons", "Network", "Result", "Parameter", "Button", "__version__"]

Parameter = _collections.namedtuple(
    "Parameter", ["name", "default", "slider_min", "slider_max", "unit", "description"])
Parameter.__doc__ = """A model parameter: its name (for ``params=``), default value, the
range of its slider in the Controls window (None for parameters without one), its unit
("mV", "spikes", "spikes/s", "cell", "odor", or "" for a plain number) and what it does."""

Button = _collections.namedtuple("Button", ["number", "off_title", "on_title", "default"])
Button.__doc__ = """A model button: its number (for ``buttons=``), the title shown while it
is off and while it is on (the title names the current mode), and its state at start-up."""


def parameters():
    """The parameter table: a list of ``Parameter`` (name, default, slider_min,
    slider_max, unit, description), in the order of the model's parameter slots.

    >>> [p.name for p in parameters()][:4]
    ['c', 'gP2FB', 'gP2P', 'gM2P']
    """
    return [Parameter(*row) for row in _piriform.parameter_table()]


def buttons():
    """The model's buttons: a list of ``Button`` (number, off_title, on_title, default).

    1 "Continuous"/"Once": on, a run ends after one trial; 2 "Recurrent"/"No
    Recurrent": on, pyramidal spikes are not spread; 3 "FFI"/"No FFI": on, FFIN spikes
    are not spread; 4 "Fix Odor"/"Step Odor" (on at start-up): each trial presents the
    next odor, off, every trial presents the parameter "Odor"; 5 "Parameters" opens the
    desktop program's parameter dialog and cannot be set here.
    """
    return [Button(*row) for row in _piriform.button_table()]


def _number(value, what):
    if isinstance(value, bool) or not isinstance(value, _numbers.Real):
        raise TypeError("%s must be a number, not %s" % (what, type(value).__name__))
    value = float(value)
    return repr(value) if _math.isfinite(value) else str(value)


def _integer(value, what):
    if isinstance(value, bool) or not isinstance(value, _numbers.Integral):
        raise TypeError("%s must be an integer, not %s" % (what, type(value).__name__))
    return str(int(value))


def _options(seed, params, buttons, dt, duration, dtplot, threads):
    # The keywords as the batch runner's options (None: not given).
    args = []
    if seed is not None:
        args += ["--seed", _integer(seed, "seed")]
    for name, value in (params or {}).items():
        if not isinstance(name, str):
            raise TypeError("parameter names are strings, not %s" % type(name).__name__)
        args += ["--param", "%s=%s" % (name, _number(value, "parameter %r" % name))]
    for number, on in (buttons or {}).items():
        if not isinstance(on, bool):
            raise TypeError("button %r must be True or False" % (number,))
        args += ["--button", "%s=%s" % (_integer(number, "a button number"),
                                        "on" if on else "off")]
    for option, value in (("--dt", dt), ("--duration", duration), ("--dtplot", dtplot)):
        if value is not None:
            args += [option, _number(value, option[2:])]
    if threads is not None:
        args += ["--threads", _integer(threads, "threads")]
    return args


class Network:
    """The piriform network, built from a seed and settings (``piriform-batch``'s
    options of the same names, checked by the same rules).

    Network(seed=None, params=None, buttons=None, dt=None, duration=None,
            dtplot=None, threads=0)

    seed      the random generator's seed, an integer from 1 to 2147483646; None
              seeds from the clock (``self.seed`` says which seed was used).
              The seed fixes the wiring, the odors and every trial's mitral input.
    params    ``{name: value}`` of parameters (see ``parameters()``), for example
              ``{"gM2P": 20}`` (mV per mitral spike); finite numbers.
    buttons   ``{number: bool}`` of buttons 1 to 4 (see ``buttons()``), for example
              ``{2: True}`` ("No Recurrent").
    dt        the time step, s (default 0.0001).
    duration  a trial's simulated length, s (default 0.3).
    dtplot    the plot interval, s (default: duration / 1000, which is 0.0003).
    threads   threads of the network step: 0 (the default) the automatic count, n
              exactly n; results are the same bits for every count.

    Bad names, values that are not finite and run timing out of bounds raise
    ValueError with ``piriform-batch``'s message; settings the model uses differently
    from what was asked (a slider's range left, an odor beyond 99) warn with its
    message (UserWarning). Building takes as long as ``piriform-batch``'s start-up
    (about a third of a second) and about 30 MB, given back when the network goes.

    Attributes: ``seed``, ``threads`` (of the last run, or asked for), ``console``
    (the text console's lines written while the network was built), ``last_result``
    (the last run's Result, also after a KeyboardInterrupt).
    """

    def __init__(self, seed=None, params=None, buttons=None, dt=None, duration=None,
                 dtplot=None, threads=0):
        self._build(_options(seed, params, buttons, dt, duration, dtplot, threads))

    @classmethod
    def from_session(cls, path, seed=None, params=None, buttons=None, dt=None,
                     duration=None, dtplot=None, threads=None):
        """The network a session file (.piriform, saved by the desktop program) sets up,
        as ``piriform-batch --session path`` runs it: the same console lines and the
        same rows. The session gives the seed (the clock's when it holds none), the
        parameters, buttons, run timing and thread count; the keywords, as in
        ``Network()``, change them as the batch runner's options do (its seed, a
        parameter, ...). A file that cannot be read or holds a bad value raises
        ValueError with the batch runner's message, naming the file and the field;
        fields of a newer or older program that this one does not know warn
        (UserWarning) and are left out.

        >>> net = Network.from_session("lesson1.piriform")    # doctest: +SKIP
        >>> rows = net.run(trials=5).trials                   # doctest: +SKIP
        """
        net = cls.__new__(cls)
        net._build(["--session", _os.fspath(path)] +
                   _options(seed, params, buttons, dt, duration, dtplot, threads))
        return net

    def _build(self, args):
        self._net = _piriform.Network(args)
        for w in self._net.warnings:
            _warnings.warn(w, stacklevel=3)
        self.last_result = None

    @property
    def seed(self):
        """The seed the random generator took (the clock's when none was given)."""
        return self._net.seed

    @property
    def threads(self):
        """Threads of the network step: those of the last run, or those asked for."""
        return self._net.threads

    @property
    def console(self):
        """The text console's lines written while the network was built (a list of str)."""
        return self._net.console

    def run(self, trials=1, record=False, record_v=(), progress=None):
        """Runs ``trials`` trials (one run, as ``piriform-batch --trials``) and returns
        a ``Result``.

        trials    number of trials, 1 to 1000000000 (with button 1 on, "Once", a run
                  ends after one trial, with a warning).
        record    True keeps every trial's events for ``Result.spikes``, ``input``,
                  ``v`` and ``to_hdf5`` (as ``piriform-batch --record``).
        record_v  more cells whose membrane potential is traced (besides 0 to 3 and
                  the parameter "PyrPlot"): integers from 0 to 12449, or a text such
                  as "0,100,12000-12010".
        progress  called as ``progress(done, trials)`` after each trial, on the run's
                  own thread (not the caller's); an exception it raises ends the run
                  there and is raised from run().

        The steps run without the GIL, so other Python threads go on meanwhile.
        Ctrl+C (KeyboardInterrupt) ends the run after the step in progress: run()
        raises it, and ``self.last_result`` holds the trials finished before it (the
        trial it cut short is left out; the console keeps what was written). The next
        run continues from where the network stopped. Python takes Ctrl+C on its main
        thread: a run called from another thread goes on (end it from progress).
        """
        if isinstance(record_v, str):
            cells = record_v
        else:
            cells = ",".join(_integer(c, "a cell of record_v") for c in record_v)
        result, warnings = self._net.run(_integer_value(trials, "trials"), bool(record),
                                         cells, progress)
        for w in warnings:
            _warnings.warn(w, stacklevel=2)
        self.last_result = Result(result)
        if result.exception is not None:
            raise result.exception
        return self.last_result

    def __repr__(self):
        return "<piriform.Network seed=%d>" % self.seed


def _integer_value(value, what):
    return int(_integer(value, what))


class Result:
    """What a run leaves (``Network.run``): the TSV rows, and with ``record=True`` every
    trial's events. Trials are numbered from 1, as in the rows' "trial" column.

    trials        the rows of ``piriform-batch --tsv``, one dict per trial: the trial's
                  results (trial, odor, active_glomeruli_pct, responding_pyramidal_pct,
                  pyramidal_spikes, fbin_spikes, ffin_spikes, mitral_spikes, wall_s in
                  s), then the seed, every parameter as param_<name> (param_gM2P ...),
                  button1 to button5 (1 on), dt, duration, dtplot (s), threads and
                  version.
    to_pandas()   the rows as a pandas DataFrame (when pandas is installed).
    spikes(k)     trial k's spikes: ``(cell, time)`` numpy arrays (int32 cells 0 to
                  12449, float64 times in s from the trial's start), sorted by time,
                  then cell.
    input(k)      the mitral spikes delivered in trial k: ``(cell, time)`` (mitral cells
                  0 to 22499), sorted alike.
    v(k)          trial k's membrane potentials: ``(cells, trace)``, trace a
                  len(cells) x steps array of mV, the potential after each step.
    to_hdf5(path) writes the trial record exactly as ``piriform-batch --record`` does.
    console       the text console's lines written during the run (a list of str).
    interrupted   True when Ctrl+C or a progress exception ended the run early.

    The arrays view the result's own memory (read-only, no copy is made).
    """

    def __init__(self, result):
        self._result = result
        self._rows = None

    @property
    def trials(self):
        """The TSV rows, one dict per trial (see the class's description)."""
        if self._rows is None:
            self._rows = self._result.rows()
        return self._rows

    def __len__(self):
        return self._result.count

    @property
    def console(self):
        """The text console's lines written during the run (a list of str)."""
        return self._result.console

    @property
    def interrupted(self):
        """True when the run was ended early (Ctrl+C, or an exception of progress)."""
        return self._result.interrupted

    def to_pandas(self):
        """The rows as a pandas DataFrame, one row per trial, columns as in the TSV."""
        import pandas
        return pandas.DataFrame(self.trials)

    def spikes(self, k):
        """Trial k's spikes: ``(cell, time)``, int32 cells and float64 times in s,
        sorted by time, then cell."""
        return self._result.spikes(k)

    def input(self, k):
        """The mitral spikes delivered in trial k: ``(cell, time)``, int32 mitral
        cells 0 to 22499 and float64 times in s, sorted by time, then cell."""
        return self._result.input(k)

    def v(self, k):
        """Trial k's membrane potentials: ``(cells, trace)``, cells the int32 cell
        numbers traced and trace a float64 len(cells) x steps array in mV."""
        return self._result.v(k)

    def to_hdf5(self, path, format="trials"):
        """Writes the trial record to path (HDF5), exactly as ``piriform-batch
        --record`` (with ``--record-format`` format) writes it.

        format "trials" (the default): the settings the run started with as root
                  attributes, the populations in /populations, and a group per trial,
                  trial_0001, trial_0002 ... (as many digits as the trials asked for,
                  at least 4), with its results as attributes and spikes/, input/
                  (cell, time in s) and v/ (cell, trace: float32 mV, cells x steps).
        format "sonata": the spike-file layout of SONATA: /spikes/<population>
                  (node_ids, timestamps in ms on the run's clock) and /trials (one value
                  per trial of each result); no potentials.

        The file is replaced only once it is complete: on a failure (OSError's
        message names the path and the reason) the old file is untouched."""
        self._result.to_hdf5(_os.fspath(path), format)

    def __repr__(self):
        return "<piriform.Result of %d trials%s>" % (
            len(self), ", interrupted" if self.interrupted else "")
