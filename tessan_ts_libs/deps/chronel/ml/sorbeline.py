"""Labelled training vectors and prediction vectors cut by the engine's data-curation
connector."""

from typing import TYPE_CHECKING

import numpy  # noqa: F401  (the items' arrays)

from tessan_ts_libs.deps.chronel.data_structures import utils  # noqa: F401  (anchor adapters)
from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation._answer import (
    array_of,
    binary_label,
    items_of,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation._arguments import (
    as_multi_series,
    ends,
    engine_anchor,
    prediction_head,
)
from tessan_ts_libs.deps.chronel.data_structures.time_series.TimeSeries import TimeSeries  # noqa: F401

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


def _connector(tsc) -> "type[_engine.CurationPythonConnector]":
    return tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.PythonConnector


def _as_parsed(value, _flatten_vector):
    return value


def prepare_predictions(
    data_time_series,
    left_delta,
    right_delta,
    label_range,
    feature_range=None,
    label_time_series=None,
    anchor=None,
    flatten_vector=False,
):
    tsc, head = prediction_head(data_time_series, label_time_series, anchor, left_delta, right_delta)
    answer = _connector(tsc).preparePredictions(*head, *ends(label_range), *ends(feature_range))
    return items_of(answer, array_of, flatten_vector)


def prepare(
    data_time_series,
    label_time_series,
    anchor,
    left_delta,
    right_delta,
    pos_perc=1.0,
    neg_perc=0.05,
    label_range=None,
    feature_range=None,
    with_replacement=False,
    flatten_vector=False,
    label_reducer=None,
    feature_reducer=None,
):
    """Prepare feature vectors for training using traditional shallow models or deep learning
    models: the engine cuts a segment around each anchor point of the label series, keeps a
    share of the positive and of the negative segments, and labels each.

    :param data_time_series: the data: a multi-series, or a single series (its vectors carry
        the key "data_structures")
    :param label_time_series: the labels: a multi-series, or a single series
    :param anchor: a Python predicate, or an engine boolean expression, that tells a positive
        label from a negative one
    :param left_delta: time ticks to the left of the anchor point
    :param right_delta: time ticks to the right of the anchor point
    :param pos_perc: share, in [0, 1], of the positive segments to take
    :param neg_perc: share, in [0, 1], of the negative segments to take
    :param label_range: None for a binary label (1 or 0); else the pair (start, end) of tick
        offsets from the segment start of the label window
    :param feature_range: the pair (start, end) of the feature window; None for the whole
        segment
    :param with_replacement: whether segments may overlap
    :param flatten_vector: whether each feature array, and each label array, is flattened
    :param label_reducer: an engine reducer applied to each label window (with a label range)
    :param feature_reducer: an engine reducer applied to each feature window
    :return: a list of (key, label, feature) tuples, in the engine's order
    """
    tsc = data_time_series._tsc
    data_time_series = as_multi_series(tsc, data_time_series)
    label_time_series = as_multi_series(tsc, label_time_series)
    anchor = engine_anchor(tsc, anchor)
    connector = _connector(tsc)
    sampling = (pos_perc, neg_perc, with_replacement)
    reduced_feature = feature_reducer is not None
    head = (data_time_series._j_mts, label_time_series._j_mts, anchor, left_delta, right_delta)
    if label_range is None:
        if reduced_feature:
            method, reducers = connector.prepareSimpleLabelWithReduce, (feature_reducer,)
        else:
            method, reducers = connector.prepareSimpleLabel, ()
        ranges = () if feature_range is None else ends(feature_range)
        label_of = lambda value, _flatten: binary_label(value)  # noqa: E731
    else:
        if label_reducer is None and not reduced_feature:
            method, reducers = connector.prepareComplexLabel, ()
        elif label_reducer is None:
            method, reducers = connector.prepareComplexLabelWithReduce, (feature_reducer,)
        elif not reduced_feature:
            method, reducers = connector.prepareComplexLabelWithReduceLabelOnly, (label_reducer,)
        else:
            method = connector.prepareComplexLabelWithReduce
            reducers = (label_reducer, feature_reducer)
        ranges = ends(label_range) + ends(feature_range)
        label_of = array_of if label_reducer is None else _as_parsed
    answer = method(*head, *ranges, *sampling, *reducers)
    return items_of(answer, label_of, flatten_vector, feature_as_array=not reduced_feature)
