"""Segmentations whose window bounds reach past the long range, against references in Python
integers, for streams of one series and keyed streams."""

import pytest

MAX, MIN = 2**63 - 1, -(2**63)


def _by_time(pairs, window, step):
    out, b = [], pairs[0][0]
    while b <= pairs[-1][0]:
        inside = [(t, v) for t, v in pairs if b <= t < b + window]
        if inside:
            out.append((b, inside))
        b += step
    return out


def _by_anchor(pairs, left, right):
    return [(a, [(t, v) for t, v in pairs if a - left <= t <= a + right]) for a, w in pairs if w >= 5]


BY_TIME = [
    ([0, 3], MAX, 1),
    ([1, 2, 5], 3, MAX),
    ([MIN, -1, 0, MAX], MAX, MAX),
    ([MAX - 3, MAX - 1, MAX], 2, 1),
    ([MIN, MIN + 1, MIN + 5], 2, 3),
]
BY_ANCHOR = [
    ([-3, -1, 0, 2], [1.0, 2.0, 5.0, 1.0], MAX, 1),
    ([0, 4, 9], [5.0, 1.0, 1.0], 0, MAX),
    ([MIN, MIN + 1, MAX - 1, MAX], [1.0, 7.0, 6.0, 1.0], MAX, MAX),
    ([MIN, 0, MAX], [5.0, 5.0, 5.0], MAX, MAX),
]


def _windows(got):
    return [(t, [(o.time_tick, o.value) for o in segment]) for t, segment in got]


def _cases():
    """(observations, the segmentation, its reference over any observations)."""
    for ticks, window, step in BY_TIME:
        yield pytest.param(
            [(t, float(i)) for i, t in enumerate(ticks)],
            lambda s, w=window, st=step: s.segment_by_time(w, st),
            lambda pairs, w=window, st=step: _by_time(pairs, w, st),
            id=f"time-{window}-{step}-{ticks[0]}",
        )
    for ticks, values, left, right in BY_ANCHOR:
        yield pytest.param(
            list(zip(ticks, values)),
            lambda s, ld=left, rd=right: s.segment_by_anchor(lambda v: v >= 5, ld, rd),
            lambda pairs, ld=left, rd=right: _by_anchor(pairs, ld, rd),
            id=f"anchor-{left}-{right}-{ticks[0]}",
        )


@pytest.mark.parametrize("pairs, segmented, reference", _cases())
def test_window_bounds_past_the_long_range_do_not_wrap(stream_of, drained, per_poll, pairs, segmented, reference):
    assert _windows(drained(segmented(stream_of(pairs, per_poll)))) == reference(pairs)


@pytest.mark.parametrize("pairs, segmented, reference", _cases())
def test_keyed_window_bounds_past_the_long_range_do_not_wrap(
    keyed_stream_of, drained_keyed, per_poll, pairs, segmented, reference
):
    # A second key holds every other observation of the first: each key has its own windows.
    other = pairs[1::2]
    triples = sorted([("a", t, v) for t, v in pairs] + [("b", t, v) for t, v in other], key=lambda k: k[1])
    got = drained_keyed(segmented(keyed_stream_of(triples, per_poll)))
    expected = {"a": reference(pairs), "b": reference(other)}
    assert {k: _windows(v) for k, v in got.items()} == {k: v for k, v in expected.items() if v}
