"""Feature vectors cut by the engine: labelled training samples around anchor points, and
prediction windows."""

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
    # By name: this module's own _engine would hide the module's.
    from tessan_ts_libs.deps.chronel._engine import Pellamor


def _engine(tsc) -> "type[Pellamor]":
    return tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor


def prepare_predictions(
    data_tidelane,
    left_delta,
    right_delta,
    label_range,
    feature_range=None,
    label_tidelane=None,
    anchor=None,
    flatten_vector=False,
):
    tsc, head = prediction_head(data_tidelane, label_tidelane, anchor, left_delta, right_delta)
    answer = _engine(tsc).preparePythonToString(*head, *ends(label_range), *ends(feature_range), -1.0, -1.0, False)
    return items_of(answer, array_of, flatten_vector)


def prepare(
    data_tidelane,
    label_tidelane,
    anchor,
    left_delta,
    right_delta,
    pos_perc=1.0,
    neg_perc=0.05,
    label_range=None,
    feature_range=None,
    with_replacement=False,
    flatten_vector=False,
):
    """Prepare labelled feature vectors for training, cut by the engine around anchor points.

    :param data_tidelane: the data: a multi-series, or a single series (its samples carry
        the key "data_structures")
    :param label_tidelane: the labels: a multi-series, or a single series
    :param anchor: a Python predicate, or an engine boolean expression, that tells a positive
        label point from a negative one
    :param left_delta: time ticks of a segment to the left of its anchor point
    :param right_delta: time ticks of a segment to the right of its anchor point
    :param pos_perc: share, in [0, 1], of the positive segments to keep (-1.0: all of them)
    :param neg_perc: share, in [0, 1], of the negative segments to keep (-1.0: all of them);
        with a label range, both at -1.0 ask for the prediction windows instead
    :param label_range: None for a binary label (1 or 0); else the pair (start, end) of tick
        offsets from the segment start whose label values form the label array
    :param feature_range: the pair (start, end) of tick offsets of the feature; None for the
        whole segment
    :param with_replacement: whether kept segments may overlap
    :param flatten_vector: whether every feature and label array is flattened
    :return: a list of (key, label, feature array) tuples, in the engine's order
    """
    tsc = data_tidelane._tsc
    data_tidelane = as_multi_series(tsc, data_tidelane)
    label_tidelane = as_multi_series(tsc, label_tidelane)
    anchor = engine_anchor(tsc, anchor)
    method = _engine(tsc).preparePythonToString
    data, labels = data_tidelane._j_mts, label_tidelane._j_mts
    sampling = (pos_perc, neg_perc, with_replacement)
    if label_range is None:
        if feature_range is None:
            answer = method(data, labels, anchor, left_delta, right_delta, *sampling)
        else:
            answer = method(data, labels, anchor, left_delta, right_delta, *ends(feature_range), *sampling)
        return items_of(answer, lambda value, _flatten: binary_label(value), flatten_vector)
    answer = method(data, labels, anchor, left_delta, right_delta, *ends(label_range), *ends(feature_range), *sampling)
    return items_of(answer, array_of, flatten_vector)
