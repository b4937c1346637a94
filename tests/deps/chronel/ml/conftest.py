"""A pure-Python statement of the engine's data-curation rules, for checking the engine on
small fixtures, and helpers to build the fixtures as engine multi-series."""

import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale


def _key_order(key):
    return (0, key, "") if isinstance(key, int) else (1, 0, key)


def _window(ticks, values, start, end):
    return [v for t, v in zip(ticks, values) if start <= t <= end]


def _sampled(anchors, pos, neg):
    # Only "keep all" shares: the reference does not replay the engine's generator.
    assert pos in (1.0, -1.0) and neg in (1.0, -1.0)
    return anchors


def curate(
    data,
    labels,
    anchor,
    left,
    right,
    label_range=None,
    feature_range=None,
    pos=1.0,
    neg=1.0,
    with_replacement=True,
    label_reducer=None,
    feature_reducer=None,
    prediction=False,
):
    """The items (key, label, feature) the engine answers for ``data`` and ``labels`` (dicts
    key -> (ticks, values)); a range of None is the whole segment."""
    items = []
    width = left + right
    f0, f1 = feature_range if feature_range is not None else (0, width)
    l0, l1 = label_range if label_range is not None else (0, width)
    for key in sorted(data, key=_key_order):
        d_ticks, d_values = data[key]
        if labels is None:
            l_ticks, l_values = d_ticks, d_values
        elif key in labels:
            l_ticks, l_values = labels[key]
        else:
            ((l_ticks, l_values),) = labels.values()
        if not d_ticks:
            continue
        first, last = d_ticks[0], d_ticks[-1]

        def fits(t, first=first, last=last):
            return t - left >= first and t + right <= last

        if prediction and anchor is None:
            anchors = [(t, True) for t in sorted(set(d_ticks)) if fits(t)]
        else:
            anchors = [(t, bool(anchor(v))) for t, v in zip(l_ticks, l_values) if fits(t)]
            if prediction:
                anchors = [a for a in anchors if a[1]]
        if not prediction:
            anchors = _sampled(anchors, pos, neg)
            if not with_replacement:
                kept = []
                for t, holds in anchors:
                    if not kept or t - left > kept[-1][0] + right:
                        kept.append((t, holds))
                anchors = kept
        for t, holds in anchors:
            start = t - left
            feature = _window(d_ticks, d_values, start + f0, start + f1)
            if feature_reducer is not None:
                feature = feature_reducer(feature)
            if label_range is None and not prediction:
                label = holds
            else:
                label = _window(l_ticks, l_values, start + l0, start + l1)
                if label_reducer is not None:
                    label = label_reducer(label)
            items.append((key, label, feature))
    return items


@pytest.fixture
def reference():
    return curate


@pytest.fixture
def tsc():
    return get_or_create()


@pytest.fixture
def multi_series(tsc):
    """An engine multi-series of a dict key -> (ticks, values)."""
    factory = Kronvale.Factory(tsc)

    def build(columns):
        series = {
            key: factory.df(pd.DataFrame({"t": ticks, "v": values}), "t", "v")
            for key, (ticks, values) in columns.items()
        }
        return tsc.multi_time_series.dict(series)

    return build
