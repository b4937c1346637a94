"""Every engine value that holds another counts toward the one nesting limit of 1000 levels:
walking a value (printing, comparing, hashing, freeing) recurses, so a deeper one is refused
where it would be built, never left to overflow the stack."""

import subprocess
import sys
import textwrap

import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.exceptions import EngineError

R = _engine.registry()
ROOT = "com.qelmar.dovrane.time_series."
LIMIT = 1000
REFUSAL = f"nest deeper than the limit of {LIMIT} levels"


def _lists(depth):
    """A value nested `depth` levels deep (depth >= 1): lists in lists."""
    value = _engine.java_list([])
    for _ in range(depth - 1):
        value = _engine.java_list([value])
    return value


def _collection(value):
    builder = _engine.ObservationCollectionBuilder()
    builder.add(0, value)
    return builder.result()


def _writer_option(value):
    empty = R[ROOT + "core.timeseries.MultiTimeSeries"].fromMap(_engine.java_map({}))
    return empty.writer().option("k", value)


# Each holder of a value, and how many levels it puts around it: a series, an iterator, a
# filter or the statistics stand for what they hold and add none of their own.
HOLDERS = [
    pytest.param(lambda v: _engine.Observation(0, v), 1, id="observation"),
    pytest.param(lambda v: _engine.Pair(v, 0), 1, id="pair"),
    pytest.param(lambda v: _engine.java_list([v]), 1, id="list"),
    pytest.param(lambda v: _engine.java_map({"k": v}), 1, id="map"),
    pytest.param(_collection, 1, id="collection"),
    pytest.param(lambda v: _collection(v).iterator(), 1, id="iterator"),
    pytest.param(lambda v: _engine.TimeSeries.fromObservations(_collection(v)), 1, id="series"),
    pytest.param(lambda v: _engine.TimeSeries.list(_engine.java_list([v])).describe(), 1, id="statistics"),
    pytest.param(lambda v: _engine.Expression.constant(v), 1, id="expression"),
    pytest.param(lambda v: _engine.Expressions.toFilterFunction(_engine.Expression.constant(v)), 1, id="filter"),
    pytest.param(lambda v: _engine.Interpolators.fill(v), 1, id="interpolator"),
    pytest.param(lambda v: _engine.DuplicateReducers.hasDuplicate(v), 1, id="reducer"),
    pytest.param(_writer_option, 1, id="writer-option"),
]


@pytest.mark.parametrize("hold, levels", HOLDERS)
def test_a_holder_counts_its_levels_toward_the_limit(hold, levels):
    # One level under the limit leaves room for a pair around it; at the limit none is left.
    _engine.Pair(hold(_lists(LIMIT - levels - 1)), 0)
    at_the_limit = hold(_lists(LIMIT - levels))
    with pytest.raises(EngineError, match=REFUSAL):
        _engine.Pair(at_the_limit, 0)
    with pytest.raises(EngineError, match=REFUSAL):
        hold(_lists(LIMIT - levels + 1))


def _level(value, level):
    """One level more: observations and pairs in turn."""
    return _engine.Observation(level, value) if level % 2 else _engine.Pair(value, level)


def test_observations_and_pairs_built_one_level_at_a_time_stop_at_the_limit():
    value = 0
    for level in range(1, LIMIT + 1):
        value = _level(value, level)
    # The deepest value allowed is printed, compared, hashed and freed whole.
    assert repr(value).count("(") == LIMIT
    assert value == _level(value.left(), LIMIT) and hash(value) == hash(value)
    with pytest.raises(EngineError, match=REFUSAL):
        _level(value, LIMIT + 1)
    with pytest.raises(EngineError, match=REFUSAL):
        _engine.Observation(0, value)
    del value


def test_expressions_count_their_operands_toward_the_limit():
    expression = _engine.Expression.value()
    for _ in range(LIMIT - 1):
        expression = _engine.Expression.not_(expression)
    assert repr(expression).count("not") == LIMIT - 1
    with pytest.raises(EngineError, match=REFUSAL):
        _engine.Expression.not_(expression)
    with pytest.raises(EngineError, match=REFUSAL):
        _engine.Expression.and_(_engine.Expression.value(), expression)


def test_chains_of_held_objects_and_engine_lists_compare_or_raise_without_a_crash():
    # Python counts each held tuple as one level of its recursion, not the 900 engine levels
    # between two of them; a few hundred such stretches once overflowed the stack. Run apart,
    # so that a crash fails this test alone.
    script = textwrap.dedent(
        """
        from tessan_ts_libs.deps.chronel import _engine

        def chain(stretches):
            value = 0
            for level in range(stretches):
                value = _engine.Pair((value,), level)
                for _ in range(900):
                    value = _engine.java_list([value])
            return value

        print(chain(20) == chain(20))
        try:
            chain(300) == chain(300)
        except RecursionError:
            print("RecursionError")
        """
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stderr[-2000:]
    assert run.stdout.split() == ["True", "RecursionError"]
