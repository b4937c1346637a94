"""One rule for every thread count the engine is given: None or 0 asks for one thread per
hardware thread, 1 to 1024 for that many, and anything else is an EngineError naming the
argument and the range."""

import re

import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.ml import drenova
from tests.deps.chronel.conftest import engine_probes


class _Increment:
    __engine_role__ = "unary_map"

    def __call__(self, value):
        return value + 1


def _stamp(threads):
    series = Kronvale.Factory(get_or_create()).list([float(t * t % 11) for t in range(60)])
    return drenova.stamp(series, 5, 1.0, num_threads=threads)


def _apply(threads):
    return list(engine_probes().apply(_Increment(), _engine.java_list(range(40)), threads))


def _kept_threads(engine_class):
    """A call giving the thread setting of ``engine_class`` (a path under the engine's ml
    package) after setting it to its argument; reset afterwards."""

    def call(threads):
        cls = get_or_create()._jvm.com.qelmar.dovrane.time_series.ml
        for name in engine_class.split("."):
            cls = getattr(cls, name)
        try:
            cls.setThreads(threads)
            return cls.getThreads()
        finally:
            cls.setThreads(0)

    return call


SETTINGS = [
    pytest.param(_kept_threads("data_curation.Pellamor"), "Pellamor.setThreads threads", id="curation setThreads"),
    pytest.param(
        _kept_threads("itemset_mining.ItemSetMining"),
        "ItemSetMining.setThreads threads",
        id="item-set miner setThreads",
    ),
    pytest.param(
        _kept_threads("sequence_mining.SequenceMining"),
        "SequenceMining.setThreads threads",
        id="sequence miner setThreads",
    ),
]
CALLS = [
    pytest.param(_stamp, "MatrixProfiles.stamp threads", id="stamp"),
    pytest.param(_apply, "apply threads", id="probe apply"),
    *SETTINGS,
]


@pytest.mark.parametrize("threads", [-1, 1025, -(2**40), 2**40])
@pytest.mark.parametrize("call, what", CALLS)
def test_a_thread_count_outside_0_to_1024_is_refused_naming_the_argument(call, what, threads):
    message = f"IllegalArgument: {what}={threads} must be in [0, 1024] (0: one per hardware thread)"
    with pytest.raises(EngineError, match=re.escape(message)):
        call(threads)


@pytest.mark.parametrize("call", [_stamp, _apply], ids=["stamp", "probe apply"])
def test_none_zero_and_counts_in_range_give_the_same_answer(call):
    one = call(1)
    for threads in (None, 0, 3):
        assert call(threads) == one, threads


@pytest.mark.parametrize("call, what", SETTINGS)
def test_a_setting_keeps_the_count_it_is_given_and_none_as_automatic(call, what):
    assert [call(n) for n in (None, 0, 1, 1024)] == [0, 0, 1, 1024]
