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


def _curation_threads(threads):
    """The curation's thread setting after setting it to ``threads``; reset afterwards."""
    pellamor = get_or_create()._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor
    try:
        pellamor.setThreads(threads)
        return pellamor.getThreads()
    finally:
        pellamor.setThreads(0)


CALLS = [
    pytest.param(_stamp, "MatrixProfiles.stamp threads", id="stamp"),
    pytest.param(_apply, "apply threads", id="probe apply"),
    pytest.param(_curation_threads, "Pellamor.setThreads threads", id="curation setThreads"),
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


def test_the_curation_keeps_the_count_it_is_given_and_none_as_automatic():
    assert [_curation_threads(n) for n in (None, 0, 1, 1024)] == [0, 0, 1, 1024]
