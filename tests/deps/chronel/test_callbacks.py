"""Python callables reaching the engine through role adapters, on engine threads."""

import threading

import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tests.deps.chronel.conftest import engine_probes

probes = engine_probes()


class _Map:
    __engine_role__ = "unary_map"

    def __init__(self, f):
        self._f = f

    def __call__(self, value):
        return self._f(value)


class _Filter(_Map):
    __engine_role__ = "filter"


class _Reader:
    __engine_role__ = "series_reader"

    def read(self):
        return iter([1, "two", None])


class _Sink:
    __engine_role__ = "sink"

    def __init__(self):
        self.batches = []

    def dump(self, batch):
        self.batches.append(batch)


@pytest.mark.parametrize("threads", [1, 4])
def test_a_function_runs_on_engine_threads_and_its_results_keep_item_order(threads):
    seen = set()

    def f(value):
        seen.add(threading.get_ident())
        return value * 2

    items = _engine.java_list(range(50))
    assert list(probes.apply(_Map(f), items, threads)) == [2 * i for i in range(50)]
    if threads == 1:
        assert seen == {threading.get_ident()}


class _Boom(Exception):
    pass


@pytest.mark.parametrize("threads", [1, 4])
def test_an_exception_of_the_callable_reaches_the_caller_unchanged(threads):
    raised = _Boom("item 7")

    def f(value):
        if value == 7:
            raise raised
        return value

    with pytest.raises(_Boom) as caught:
        probes.apply(_Map(f), _engine.java_list(range(20)), threads)
    assert caught.value is raised

    def interrupt(value):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        probes.select(_Filter(interrupt), _engine.java_list([1]))


def test_predicates_readers_and_sinks_follow_their_contract():
    kept = probes.select(_Filter(lambda v: v % 3 or None), _engine.java_list(range(7)))
    assert list(kept) == [1, 2, 4, 5]
    sink = _Sink()
    probes.pipe(_Reader(), sink)
    assert [list(batch) for batch in sink.batches] == [[1, "two", None]]


class _Join(_Map):
    __engine_role__ = "binary_map"


class _FlatMap(_Map):
    __engine_role__ = "flat_map"


class _PullReader:
    __engine_role__ = "pull_reader"

    def __init__(self, batches):
        self._batches = iter(batches)

    def poll(self):
        return next(self._batches)

    def parse(self, element):
        return element * 10


def test_flat_functions_give_any_number_of_values_and_none_gives_none():
    spread = probes.flat_apply(_FlatMap(lambda v: None if v == 0 else range(v)), _engine.java_list([0, 2, 1]))
    assert list(spread) == [0, 1, 0]


def test_a_pull_reader_is_polled_until_it_ends_and_each_element_parsed():
    assert list(probes.drain(_PullReader([[1, 2], [], (3,), None]))) == [10, 20, 30]
    with pytest.raises(TypeError):  # a batch that is no iterable
        probes.drain(_PullReader([5]))


@pytest.mark.parametrize(
    "adapter, message",
    [
        pytest.param(
            lambda v: v, "apply function must be an adapter of role unary_map, got function", id="bare-callable"
        ),
        pytest.param(_Filter(bool), "got _Filter of role filter", id="predicate"),
        pytest.param(_Join(max), "got _Join of role binary_map", id="other-arity"),
    ],
)
def test_objects_without_a_fitting_role_are_refused_before_any_call(adapter, message):
    with pytest.raises(EngineError, match=message):
        probes.apply(adapter, _engine.java_list([1]), 1)
