"""Matrix profiles, FLUSS, motifs and discords through the engine, against NumPy brute force."""

import threading

import numpy as np
import pytest
from numpy.lib.stride_tricks import sliding_window_view

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.ml import drenova


def _series(values):
    return Kronvale.Factory(get_or_create()).list([float(v) for v in values])


def _brute_force(x, m):
    """Distance matrix of z-normalised windows, trivial matches (|i-j| < ceil(m/4)) excluded."""
    w = sliding_window_view(np.asarray(x, dtype=float), m)
    z = (w - w.mean(axis=1, keepdims=True)) / w.std(axis=1, keepdims=True)
    d = np.sqrt(np.maximum(((z[:, None, :] - z[None, :, :]) ** 2).sum(axis=2), 0))
    i, j = np.indices(d.shape)
    d[np.abs(i - j) < -(-m // 4)] = np.inf
    return d


_rng = np.random.default_rng(7)
_CASES = {
    "random walk": (_rng.normal(size=300).cumsum(), 20),
    "far from zero": (1e6 + _rng.normal(size=250).cumsum(), 12),
    "noisy sine": (np.sin(np.arange(400) * 0.1) + 0.1 * _rng.normal(size=400), 32),
    "smallest window": (_rng.normal(size=120), 3),
}


@pytest.mark.parametrize("name", list(_CASES))
def test_stomp_equals_the_brute_force_profile(name):
    x, m = _CASES[name]
    d = _brute_force(x, m)
    profile, index = drenova.stomp(_series(x), m)
    np.testing.assert_allclose(profile, d.min(axis=1), rtol=1e-7, atol=1e-7)
    # the index points at a nearest window (exact ties may go either way in floating point)
    np.testing.assert_allclose(d[np.arange(len(index)), index], d.min(axis=1), rtol=1e-7, atol=1e-7)
    assert all(isinstance(i, int) for i in index)


def test_the_exact_algorithms_agree_bit_for_bit_and_sampling_bounds_from_above():
    x, m = _CASES["random walk"]
    ts = _series(x)
    exact = drenova.stomp(ts, m)
    assert drenova.stamp(ts, m, 1.0) == exact
    assert drenova.stamp(ts, m, 1.0, num_threads=1) == exact
    assert drenova.scrimp_plus_plus(ts, m) == exact
    sampled, _ = drenova.stamp(ts, m, 0.2, num_threads=4)
    assert sampled == drenova.stamp(ts, m, 0.2, num_threads=1)[0]
    assert np.all(np.asarray(sampled) >= np.asarray(exact[0]) - 1e-9)
    quick, _ = drenova.scrimp_plus_plus(ts, m, 0.25, 0.001)
    assert np.all(np.asarray(quick) >= np.asarray(exact[0]) - 1e-9)


def _arc_curve(index):
    """The arc curve by its definition: arcs crossing each point over the ideal count, at most 1."""
    count = len(index)
    arcs = np.zeros(count + 1)
    for i, j in enumerate(index):
        if j >= 0:
            arcs[min(i, j)] += 1
            arcs[max(i, j)] -= 1
    crossing = np.cumsum(arcs)[:count]
    k = np.arange(count)
    ideal = 2 * k * (count - k) / count
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(ideal == 0, 1.0, np.minimum(crossing / ideal, 1.0))


def test_fluss_follows_its_definition():
    x, m = _CASES["noisy sine"]
    _, index = drenova.stomp(_series(x), m)
    expected = _arc_curve(index)
    np.testing.assert_allclose(drenova.fluss(index), expected, rtol=1e-12)
    corrected = np.asarray(drenova.fluss(index, m))
    assert np.all(corrected[: 5 * m] == 1) and np.all(corrected[-5 * m :] == 1)
    np.testing.assert_allclose(corrected[5 * m : -5 * m], expected[5 * m : -5 * m], rtol=1e-12)


_INDEX = [3, 4, 5, 0, -1, 2, 1, 3]


@pytest.mark.parametrize(
    "given",
    [
        pytest.param(_INDEX, id="ints"),
        pytest.param([float(i) for i in _INDEX], id="integral-floats"),
        pytest.param(_INDEX[:4] + [float(i) for i in _INDEX[4:]], id="ints-then-floats"),
        pytest.param(tuple(_INDEX), id="tuple"),
        pytest.param(np.array(_INDEX), id="numpy-integers"),
        pytest.param([-(2**63) if i < 0 else i for i in _INDEX], id="lowest-long-as-no-neighbour"),
    ],
)
def test_fluss_takes_an_index_in_any_numeric_form_and_answers_floats(given):
    curve = drenova.fluss(given)
    assert all(type(v) is float for v in curve)
    assert curve == _arc_curve(_INDEX).tolist()


def test_motifs_and_discords_find_what_was_planted():
    rng = np.random.default_rng(3)
    x = rng.normal(size=800)
    for start in (100, 400, 650):
        x[start : start + 30] = 4 * np.sin(np.arange(30) * 0.5) + 0.01 * rng.normal(size=30)
    ticks = [1000 + 5 * t for t in range(len(x))]
    c = Tollabrin.Factory(get_or_create()).of(*(others.observation(t, float(v)) for t, v in zip(ticks, x)))
    ts = Kronvale.Factory(get_or_create()).from_observations(c)
    pair = drenova.stomp(ts, 30)
    members, distances = drenova.motifs(ts, pair, max_motifs=1, radius=3.0)
    assert sorted(members[0]) == [100, 400, 650]
    assert distances == [min(pair[0])]

    y = np.sin(np.arange(600) * 0.2)
    y[300:305] += 3
    ts = _series(y)
    profile, _ = drenova.stomp(ts, 20)
    found = drenova.discords(ts, profile, 10, 2)
    assert [o.time_tick for o in found][0] in range(280, 306)
    assert abs(found[0].time_tick - found[1].time_tick) >= 10
    assert found[0].value == max(profile)
    assert drenova.discords(ts, profile, 10, 0) == []
    whole = [round(v * 1000) for v in profile]  # a profile of ints is read as the same doubles
    by_ints, by_floats = (drenova.discords(ts, p, 10, 2) for p in (whole, [float(v) for v in whole]))
    assert [(o.time_tick, repr(o.value)) for o in by_ints] == [(o.time_tick, repr(o.value)) for o in by_floats]


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda ts: drenova.stomp(ts, 2), "MatrixProfiles.stomp: m=2 must be an integer between 3 and n/2 (n=40)"),
        (lambda ts: drenova.stomp(ts, 20.5), "m=20.5"),
        (lambda ts: drenova.stamp(ts, 5, 0), "sampling=0"),
        (lambda ts: drenova.motifs(ts, ([1.0] * 36, [0] * 35)), "the index 35"),
        (lambda ts: drenova.fluss([1, 50, 0], 5), "index[1]=50"),
        (lambda ts: drenova.fluss([1, 0, 2**63 - 1]), "index[2]=9223372036854775807 is outside the profile"),
        (lambda ts: drenova.fluss([1, 0, 2**63]), "element 2: value=9223372036854775808 lies outside the 64-bit"),
        (lambda ts: drenova.fluss([1, 0.5]), "index: element 1=0.5 is not an integer"),
        (lambda ts: drenova.fluss([1.0, 2.0**60]), "index: element 1=1.152921504606847e+18 lies beyond 9e15"),
        (lambda ts: drenova.fluss([1, None]), "fluss index: element 1 is None, not an integer"),
        (lambda ts: drenova.fluss([1.0, float("nan")]), "fluss index: element 1=nan is not an integer"),
        (lambda ts: drenova.fluss([True, 0]), "index: element 0 is a bool, not a number"),
        (lambda ts: drenova.fluss([1, "0"]), "index: element 1 is a str, not a number"),
        (lambda ts: drenova.discords(ts, [False] + [1.0] * 34, 2, 1), "mp: element 0 is a bool, not a number"),
    ],
)
def test_bad_arguments_are_engine_errors_that_name_them(call, message):
    with pytest.raises(EngineError) as raised:
        call(_series(np.arange(40.0) ** 1.5))
    assert message in str(raised.value)


_PROFILE = [1.0] * 35


@pytest.mark.parametrize(
    "call, named",
    [
        pytest.param(lambda ts: drenova.fluss([1, 0, 2**63], 5), "profile index given to FLUSS", id="fluss"),
        pytest.param(
            lambda ts: drenova.fluss((1, 0, -(2**63) - 1), 5), "profile index given to FLUSS", id="fluss-tuple"
        ),
        pytest.param(
            lambda ts: drenova.fluss(np.array([0, 2**63], dtype=np.uint64), 5),
            "profile index given to FLUSS",
            id="fluss-numpy",
        ),
        pytest.param(
            lambda ts: drenova.motifs(ts, (_PROFILE[:-1] + [2**63], [0] * 35)),
            "matrix profile given to motifs (drenova.motifs)",
            id="motifs-profile",
        ),
        pytest.param(
            lambda ts: drenova.motifs(ts, (_PROFILE, [0] * 34 + [2**63])),
            "profile index given to motifs (drenova.motifs)",
            id="motifs-index",
        ),
        pytest.param(
            lambda ts: drenova.discords(ts, _PROFILE[:-1] + [2**63], 2, 1),
            "matrix profile given to discords (drenova.discords)",
            id="discords-profile",
        ),
    ],
)
def test_a_list_the_converter_refuses_is_named_with_its_call(call, named):
    with pytest.raises(EngineError, match="outside the 64-bit integer range") as raised:
        call(_series(np.arange(40.0) ** 1.5))
    assert named in "".join(getattr(raised.value, "__notes__", []))


def test_text_values_are_refused_naming_the_tick():
    ts = Kronvale.Factory(get_or_create()).list([1.0, 2.0, "x"] + [float(i) for i in range(20)])
    with pytest.raises(EngineError, match="tick 2 is a str"):
        drenova.stomp(ts, 4)


def test_the_profile_work_lets_other_python_threads_run():
    ts = _series(np.random.default_rng(1).normal(size=6000).cumsum())
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(1)

    t = threading.Thread(target=count)
    t.start()
    try:
        drenova.stomp(ts, 50)
    finally:
        done.set()
        t.join(timeout=60)
    assert ticks  # the counting thread ran while the engine worked


class _Recorder:
    """Stands for the engine: records the calls the module makes and answers a profile pair."""

    class _Pair:
        def left(self):
            return iter([1.5, 2.5])

        def right(self):
            return iter([1, 0])

    def __init__(self):
        self.calls = []

    def __getattr__(self, name):
        if name in ("stamp", "stomp", "scrimpPlusPlus"):
            return lambda *args: self.calls.append((name, args)) or self._Pair()
        return self


class _FakeSeries:
    def __init__(self):
        self._j_ts = object()
        self._tsc = type("Ctx", (), {})()
        self._tsc._jvm = _Recorder()


@pytest.mark.parametrize(
    "call, method, tail",
    [
        (lambda ts: drenova.stamp(ts, 100), "stamp", (100, 0.2)),
        (lambda ts: drenova.stamp(ts, 100, num_threads=None), "stamp", (100, 0.2)),
        (lambda ts: drenova.stamp(ts, 100, num_threads=4), "stamp", (100, None, 0.2, 4)),
        (lambda ts: drenova.stamp(ts, 100, 0.5, 0), "stamp", (100, None, 0.5, 0)),
        (lambda ts: drenova.stomp(ts, 50.0), "stomp", (50.0,)),
        (lambda ts: drenova.scrimp_plus_plus(ts, 50), "scrimpPlusPlus", (50, 0.25, -1)),
    ],
)
def test_profile_functions_hand_the_engine_their_arguments_in_order(call, method, tail):
    ts = _FakeSeries()
    assert call(ts) == ([1.5, 2.5], [1, 0])
    [(name, args)] = ts._tsc._jvm.calls
    assert name == method and args[0] is ts._j_ts and args[1:] == tail
    assert type(args[1]) is type(tail[0])
