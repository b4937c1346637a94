"""Argument conversions shared by the feature-vector preparations."""

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.time_series.TimeSeries import TimeSeries

# The key of a single series wrapped into a multi-series.
SINGLE_KEY = "data_structures"


def as_multi_series(tsc, series):
    """A single ``TimeSeries`` as a one-key multi-series; anything else as it is."""
    if isinstance(series, TimeSeries):
        return tsc.multi_time_series.dict({SINGLE_KEY: series})
    return series


def has_call(anchor):
    try:
        _ = anchor.__call__
    except Exception:
        return False
    return True


def engine_anchor(tsc, anchor):
    """A callable as a filter adapter, anything else through the engine's expressions."""
    if has_call(anchor):
        return utils.FilterFunction(tsc, anchor)
    return tsc._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expressions.toFilterFunction(anchor)


def ends(pair):
    """Elements 0 and 1 of a range; None stands for the whole segment."""
    if pair is None:
        return None, None
    return pair[0], pair[1]


def prediction_head(data, labels, anchor, left_delta, right_delta):
    """The context and the five arguments a prediction preparation starts with: data and labels
    as engine multi-series, the anchor as an engine filter; no labels or anchor stays None."""
    tsc = data._tsc
    data = as_multi_series(tsc, data)
    labels = as_multi_series(tsc, labels)
    if anchor is not None:
        anchor = engine_anchor(tsc, anchor)
    labels = None if labels is None else labels._j_mts
    return tsc, (data._j_mts, labels, anchor, left_delta, right_delta)
