"""The parameter and button tables and the version, against piriform-batch's own."""
import subprocess

import piriform
from conftest import BATCH


def test_parameters_are_the_batch_runners_listing():
    listing = subprocess.run([BATCH, "--list-params"], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    assert listing[0].split("\t") == ["name", "default", "slider_min", "slider_max", "unit",
                                      "description"]
    table = piriform.parameters()
    assert len(table) == len(listing) - 1 == 13
    for p, line in zip(table, listing[1:]):
        name, default, low, high, unit, description = line.split("\t")
        assert (p.name, p.default, p.unit, p.description) == (name, float(default), unit,
                                                              description)
        assert (p.slider_min, p.slider_max) == ((float(low), float(high)) if low else (None, None))
    assert table[3][:4] == ("gM2P", 10.0, 0.0, 50.0)


def test_buttons_and_version():
    assert [(b.number, b.off_title, b.on_title, b.default) for b in piriform.buttons()] == [
        (1, "Continuous", "Once", False), (2, "Recurrent", "No Recurrent", False),
        (3, "FFI", "No FFI", False), (4, "Fix Odor", "Step Odor", True),
        (5, "Parameters", "Parameters", False)]
    version = subprocess.run([BATCH, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    assert version == "piriform-batch " + piriform.__version__
