"""The engine's curation through the gateway: seeded sampling, threads and refusals."""

import threading

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.ml import sorbeline


@pytest.fixture
def threads(tsc):
    engine = tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor
    yield engine.setThreads
    engine.setThreads(0)


@pytest.fixture
def keyed(multi_series):
    ticks = list(range(120))
    data = {k: (ticks, [float(k * 1000 + t) for t in ticks]) for k in range(9)}
    labels = {k: (ticks, [float(t % 3 == 0) for t in ticks]) for k in range(9)}  # 40 of 120
    return multi_series(data), multi_series(labels)


def test_sampling_keeps_the_rounded_share_the_same_on_every_call_and_thread_count(keyed, threads):
    data, labels = keyed
    every = sorbeline.prepare(data, labels, lambda v: v > 0.5, 0, 0, 1.0, 1.0, with_replacement=True)
    runs = []
    for n in (1, 4, 1):
        threads(n)
        runs.append(sorbeline.prepare(data, labels, lambda v: v > 0.5, 0, 0, 0.25, 0.05, with_replacement=True))
    as_tuples = [[(k, lab, f.tolist()) for k, lab, f in run] for run in runs]
    assert as_tuples[0] == as_tuples[1] == as_tuples[2]
    sample = as_tuples[0]
    everything = {(k, lab, tuple(f)) for k, lab, f in every}
    assert {(k, lab, tuple(f)) for k, lab, f in sample} <= everything
    for key in range(9):
        mine = [(lab, f[0]) for k, lab, f in sample if k == key]
        assert sum(lab for lab, _ in mine) == 10  # round(0.25 * 40)
        assert sum(1 - lab for lab, _ in mine) == 4  # round(0.05 * 80)
        assert [f for _, f in mine] == sorted(f for _, f in mine)
    picked = [[f[0] % 1000 for k, _, f in sample if k == key] for key in range(9)]
    assert len({tuple(p) for p in picked}) > 1, "every key drew the same windows"


def test_the_thread_count_is_each_calling_threads_own(tsc, threads):
    engine = tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor
    threads(3)
    seen = []

    def other():
        seen.append(engine.getThreads())
        engine.setThreads(1)
        seen.append(engine.getThreads())

    helper = threading.Thread(target=other)
    helper.start()
    helper.join(timeout=60)
    assert seen == [0, 1]
    assert engine.getThreads() == 3


def test_a_python_anchors_error_reaches_the_caller_unchanged(keyed, threads):
    data, labels = keyed

    class Refused(Exception):
        pass

    def anchor(value):
        raise Refused(value)

    threads(3)
    with pytest.raises(Refused):
        sorbeline.prepare(data, labels, anchor, 1, 1)


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda d, lab: sorbeline.prepare(d, lab, bool, 1, 1, feature_range=(0, 3)),
            r"feature range \(0, 3\) must satisfy",
        ),
        (lambda d, lab: sorbeline.prepare(d, lab, bool, -1, 1), "must not be negative"),
        (lambda d, lab: sorbeline.prepare(d, lab, bool, 1, 1, 1.5), "pos_perc=1.5"),
        (lambda d, lab: Pellamor.prepare(d, lab, None, 1, 1), "anchor/filter expression is null"),
        (lambda d, lab: Pellamor.prepare(d, "labels", bool, 1, 1), "'str' object has no attribute"),
        (lambda d, lab: sorbeline.prepare(d, lab, bool, 1, 1, feature_reducer="sum"), "expected a unary reducer"),
        (lambda d, lab: sorbeline.prepare_predictions(d, 1, 1, (0, 1), (0.5, 1)), "must be an integer"),
    ],
)
def test_bad_requests_are_refused_with_a_clear_error(keyed, call, message):
    data, labels = keyed
    with pytest.raises((EngineError, AttributeError), match=message):
        call(data, labels)


def test_a_single_label_series_labels_every_key_and_a_missing_key_is_refused(keyed, multi_series):
    data, _ = keyed
    one = multi_series({"only": ([5, 6], [1.0, 0.0])})
    items = sorbeline.prepare(data, one, lambda v: v > 0.5, 1, 1, 1.0, 1.0, with_replacement=True)
    assert [(k, lab) for k, lab, _ in items] == [(k, lab) for k in range(9) for lab in (1, 0)]
    np.testing.assert_array_equal(items[0][2], [4.0, 5.0, 6.0])
    two = multi_series({0: ([5], [1.0]), 1: ([5], [1.0])})
    with pytest.raises(EngineError, match="no label series for key 2"):
        sorbeline.prepare(data, two, lambda v: v > 0.5, 1, 1)
