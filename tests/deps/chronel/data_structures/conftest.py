"""Streams fed a few observations per poll, so that every stage sees its input arrive in
pieces, and drained to plain (tick, value) lists."""

import pytest

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.PullFluvennaReader import PullFluvennaReader
from tessan_ts_libs.deps.chronel.data_structures.io.PullRivoletReader import PullRivoletReader
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream


class _Dripping:
    """Hands `per_poll` of its elements per poll, then ends."""

    def _drip(self, elements, per_poll):
        self._left, self._per_poll = elements, per_poll

    def poll(self):
        if not self._left:
            return None
        out, self._left = self._left[: self._per_poll], self._left[self._per_poll :]
        return out

    def parse(self, message):
        return message


class Drip(_Dripping, PullRivoletReader):
    """Hands `per_poll` observations per poll, then ends."""

    def __init__(self, pairs, per_poll):
        super().__init__()
        self._drip([Observation(self._tsc, t, v)._j_observation for t, v in pairs], per_poll)


class KeyedDrip(_Dripping, PullFluvennaReader):
    """Hands `per_poll` (key, observation) pairs per poll, then ends."""

    def __init__(self, triples, per_poll):
        super().__init__()
        pair = self._tsc._jvm.com.qelmar.dovrane.time_series.core.utils.Pair
        self._drip([pair(k, Observation(self._tsc, t, v)._j_observation) for k, t, v in triples], per_poll)


@pytest.fixture(params=[1, 1000], ids=["one-per-poll", "all-at-once"])
def per_poll(request):
    return request.param


def _stream_of(pairs, per_poll=1):
    tsc = get_or_create()
    engine = tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Rivolet
    return Rivolet(tsc, engine.reader(utils.JavaPullRivoletReader(Drip(pairs, per_poll))))


def _keyed_stream_of(triples, per_poll=1):
    return Factory(get_or_create()).reader(KeyedDrip(triples, per_poll))


def _batches(stream):
    # Polls at 1 ms so that stages waiting for more input cost little time.
    while True:
        try:
            yield stream.poll(1)
        except EndOfStream:
            return


def _drained(stream):
    """Every (tick, value) the stream gives until its end."""
    return [(o.time_tick, o.value) for batch in _batches(stream) for o in batch.collect()]


def _drained_keyed(stream):
    """{key: [(tick, value), ...]} of everything the keyed stream gives until its end."""
    out = {}
    for batch in _batches(stream):
        for key in batch.keys():
            out.setdefault(key, []).extend((o.time_tick, o.value) for o in batch[key].collect())
    return out


@pytest.fixture
def stream_of():
    return _stream_of


@pytest.fixture
def keyed_stream_of():
    return _keyed_stream_of


@pytest.fixture
def drained():
    return _drained


@pytest.fixture
def drained_keyed():
    return _drained_keyed
