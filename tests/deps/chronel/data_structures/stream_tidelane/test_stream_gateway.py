"""The engine stream's entries refuse what does not fit them with a clear EngineError."""

import queue

import pytest

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane import queue as single_queue
from tessan_ts_libs.deps.chronel.exceptions import EngineError


def _engine_factories():
    return get_or_create()._jvm.com.qelmar.dovrane.time_series.streaming.timeseries


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda s, k: s.mapWithKey(utils.BinaryMapFunction(get_or_create(), max)), "needs a keyed stream"),
        (lambda s, k: s.partition(2, 10), "needs a keyed stream"),
        (lambda s, k: s.toSarrowin(), "needs a keyed stream"),
        (lambda s, k: k.toObservationStream(), "needs a stream of one series"),
        (lambda s, k: s.innerJoin(k, utils.BinaryMapFunction(get_or_create(), max)), "both streams must be keyed"),
        (lambda s, k: s.map(len), "role unary_map"),
        (lambda s, k: s.filter(utils.UnaryMapFunction(get_or_create(), len)), "role filter"),
        (lambda s, k: s.fillna(None, None), "interpolator"),
        (lambda s, k: s.withTRS("1 ms"), "TRS"),
        (lambda s, k: _engine_factories().Rivolet.reader(object()), "pull reader"),
        (
            lambda s, k: _engine_factories().Fluvenna.textFile(
                3, utils.UnaryMapFunctionTupleResultingInOptional(get_or_create(), str)
            ),
            "path",
        ),
        (lambda s, k: s.segment(3), "no overload of Stream.segment"),
    ],
)
def test_misfitting_arguments_are_refused_by_name(call, message):
    single = single_queue(queue.Queue())._j_stream_time_series
    keyed = keyed_queue(queue.Queue())._j_stream_mts
    with pytest.raises(EngineError, match=message):
        call(single, keyed)
