"""Bad input raises ValueError with piriform-batch's message, before anything is built;
types that cannot be options raise TypeError; settings the model uses otherwise warn."""
import warnings

import pytest

import piriform
from conftest import batch_error, batch_warnings

nan, inf = float("nan"), float("inf")

# Network(**kwargs) and the batch runner's command line that says the same.
BAD_SETTINGS = [
    (dict(params={"gM2Q": 20}), ["--param", "gM2Q=20"]),
    (dict(params={"gM2P": nan}), ["--param", "gM2P=nan"]),
    (dict(params={"Ibias": -inf}), ["--param", "Ibias=-inf"]),
    (dict(params={"": 1}), ["--param", "=1.0"]),
    (dict(seed=2147483647), ["--seed", "2147483647"]),
    (dict(seed=0), ["--seed", "0"]),
    (dict(seed=-5), ["--seed", "-5"]),
    (dict(buttons={5: True}), ["--button", "5=on"]),
    (dict(buttons={0: False}), ["--button", "0=off"]),
    (dict(threads=-1), ["--threads", "-1"]),
    (dict(threads=2000), ["--threads", "2000"]),
    (dict(dt=0), ["--dt", "0"]),
    (dict(dt=nan), ["--dt", "nan"]),
    (dict(duration=-0.3), ["--duration", "-0.3"]),
    (dict(duration=inf), ["--duration", "inf"]),
    (dict(dt=1e-12), ["--dt", "1e-12"]),
    (dict(duration=1e6), ["--duration", "1e6"]),
    (dict(dtplot=1.0), ["--dtplot", "1"]),
    (dict(dt=0.001, duration=0.0001), ["--dt", "0.001", "--duration", "0.0001"]),
]


@pytest.mark.parametrize("kwargs,args", BAD_SETTINGS)
def test_bad_settings_raise_the_batch_runners_message(kwargs, args):
    with pytest.raises(ValueError) as refused:
        piriform.Network(**kwargs)
    assert str(refused.value) == batch_error(args)


@pytest.mark.parametrize("kwargs", [
    dict(params={"gM2P": "20"}), dict(params={"gM2P": True}), dict(params={3: 20.0}),
    dict(seed=1.5), dict(buttons={2: 1}), dict(threads="4"),
])
def test_values_of_the_wrong_type_raise_type_error(kwargs):
    with pytest.raises(TypeError):
        piriform.Network(**kwargs)


def test_bad_run_options_and_warnings():
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        net = piriform.Network(seed=3, params={"gM2P": 60, "Odor": 150}, threads=1,
                               duration=0.01)
    assert [str(w.message) for w in seen] == [
        "--param gM2P=60 lies outside its slider's range 0 to 50 (used as given)",
        "--param Odor=150: the model uses Odor 99"]
    for trials in (0, -1, 1000000001):
        with pytest.raises(ValueError) as refused:
            net.run(trials=trials)
        assert str(refused.value) == batch_error(["--trials", str(trials)])
    for cells, text in (([12450], "12450"), ([-1], "-1"), ("5-2", "5-2")):
        with pytest.raises(ValueError) as refused:
            net.run(record=True, record_v=cells)
        assert str(refused.value) == batch_error(["--record-v", text])
    with pytest.raises(TypeError):
        net.run(trials=2.0)
    # Nothing ran: the network's first run is still the batch runner's first run.
    assert net.last_result is None
    res = net.run(trials=1)
    assert len(res) == 1 and res.trials[0]["param_gM2P"] == 60 and res.trials[0]["odor"] == 0


def test_a_run_of_a_network_with_button_1_on_warns_as_the_batch_runner():
    net = piriform.Network(seed=3, buttons={1: True}, duration=0.01, threads=1)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        res = net.run(trials=3)
    expected = batch_warnings(["--seed", "3", "--button", "1=on", "--duration", "0.01",
                               "--trials", "3"])
    assert expected and [str(w.message) for w in seen] == expected
    assert len(res) == 1
