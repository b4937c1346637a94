"""A stream read by several stages (joined with itself, or feeding two pipelines) gives each of
them every observation, against pandas self-merges."""

import pandas as pd
import pytest

TICKS = [0, 1, 2, 4, 5, 7, 8, 11]
VALUES = [3.0, -1.0, 4.0, 1.0, -5.0, 9.0, 2.0, 6.0]


def _pandas_self_join(how, keep):
    """pandas' merge of the series with its rows that ``keep`` accepts, as (tick, (l, r))."""
    whole = pd.DataFrame({"tick": TICKS, "l": VALUES})
    kept = whole[whole["l"].map(keep)].rename(columns={"l": "r"})
    pandas_how = {"left_outer": "left", "right_outer": "right", "full": "outer"}.get(how, how)
    merged = whole.merge(kept, on="tick", how=pandas_how, indicator=True).sort_values("tick")
    if how == "left_outer":
        merged = merged[merged["_merge"] == "left_only"]
    if how == "right_outer":
        merged = merged[merged["_merge"] == "right_only"]
    none = lambda x: None if pd.isna(x) else x  # noqa: E731
    return [(int(t), (none(lv), none(rv))) for t, lv, rv in zip(merged["tick"], merged["l"], merged["r"])]


@pytest.mark.parametrize("how", ["inner", "left", "full"])
def test_a_stream_joined_with_itself_pairs_every_observation_with_itself(stream_of, drained, per_poll, how):
    stream = stream_of(list(zip(TICKS, VALUES)), per_poll)
    got = drained(getattr(stream, f"{how}_join")(stream, lambda a, b: (a, b)))
    assert [(t, tuple(v)) for t, v in got] == _pandas_self_join(how, lambda v: True)


@pytest.mark.parametrize("how", ["inner", "left", "right", "left_outer", "right_outer", "full"])
def test_a_stream_joined_with_its_own_filtered_stream_matches_pandas(stream_of, drained, per_poll, how):
    stream = stream_of(list(zip(TICKS, VALUES)), per_poll)
    got = drained(getattr(stream, f"{how}_join")(stream.filter(lambda v: v > 0), lambda a, b: (a, b)))
    assert [(t, tuple(v)) for t, v in got] == _pandas_self_join(how, lambda v: v > 0)


def test_a_stream_interval_joined_with_itself_sees_its_own_neighbours(stream_of, drained, per_poll):
    stream = stream_of(list(zip(TICKS, VALUES)), per_poll)
    got = drained(stream.interval_join(stream, lambda v: v > 3, 1, 1))
    s = pd.Series(VALUES, index=TICKS)
    expected = [(t, (v, list(s[(s.index >= t - 1) & (s.index <= t + 1)].items()))) for t, v in s.items() if v > 3]
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    view = get_or_create()._python_view
    assert [(t, (p.left(), [(o.time_tick, o.value) for o in view(p.right())])) for t, p in got] == expected


def test_a_keyed_stream_joined_with_itself_pairs_every_key_with_itself(keyed_stream_of, drained_keyed, per_poll):
    triples = [("a", 0, 1.0), ("b", 0, 10.0), ("a", 2, 2.0), ("b", 3, 30.0), ("a", 3, 3.0), ("b", 5, 50.0)]
    stream = keyed_stream_of(triples, per_poll)
    got = drained_keyed(stream.inner_join(stream.map(lambda v: -v), lambda a, b: a + b))
    frame = pd.DataFrame(triples, columns=["key", "tick", "value"])
    merged = frame.merge(frame.assign(value=-frame["value"]), on=["key", "tick"])
    expected = {
        k: [(int(t), lv + rv) for t, lv, rv in zip(g["tick"], g["value_x"], g["value_y"])]
        for k, g in merged.groupby("key")
    }
    assert got == expected


def test_two_pipelines_over_one_source_each_see_every_observation(stream_of, drained, per_poll):
    source = stream_of(list(zip(TICKS, VALUES)), per_poll)
    doubled, positive = source.map(lambda v: 2 * v), source.filter(lambda v: v > 0)
    # Drained one after the other: the second finds what the first made the source read.
    assert drained(doubled) == [(t, 2 * v) for t, v in zip(TICKS, VALUES)]
    assert drained(positive) == [(t, v) for t, v in zip(TICKS, VALUES) if v > 0]
