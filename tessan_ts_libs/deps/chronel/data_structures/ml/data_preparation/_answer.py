"""Reading the engine's feature-vector answer into (key, label, feature) items."""

import itertools
import json

import numpy


def array_of(value, flatten_vector):
    """The numeric array of an answer value's elements, flattened on request."""
    array = numpy.asarray(list(value))
    if flatten_vector:
        array = array.flatten()
    return array


def binary_label(value):
    return 1 if value else 0


def items_of(answer, label_of, flatten_vector, feature_as_array=True):
    """The items of ``answer`` in its order: the feature array (or the value as parsed), the
    label by ``label_of(value, flatten_vector)``, then the key."""
    from tessan_ts_libs.deps.chronel import _engine

    if feature_as_array and isinstance(answer, _engine.CurationAnswer):
        return _items_of_numbers(answer.windows, flatten_vector)
    items = []
    for item in json.loads(answer)["key_and_vector"]:
        feature = item["feature"]
        if feature_as_array:
            feature = array_of(feature, flatten_vector)
        label = label_of(item["label"], flatten_vector)
        items.append((item["key"], label, feature))
    return items


def _items_of_numbers(windows, flatten_vector):
    """The items of an answer that carries its windows as numbers, in blocks of a key's items:
    the same keys, labels and arrays (values, types and shapes) as its JSON text gives, the
    arrays of a block being rows of one array where their lengths agree."""
    items = []
    if windows:
        flatten_vector = bool(flatten_vector)
    for key_json, count, labels, features in windows:
        if isinstance(labels, numpy.ndarray):
            labels = labels.tolist()
        else:
            labels = _arrays(labels, count, flatten_vector)
        key = json.loads(key_json)
        items.extend(zip(itertools.repeat(key, count), labels, _arrays(features, count, flatten_vector)))
    return items


def _arrays(windows, count, flatten_vector):
    """One array per window: ``numbers`` cut at ``bounds`` (or every ``width`` numbers), in
    rows of ``row`` numbers unless flattened or ``row`` is 0."""
    numbers, bounds, width, row = windows
    rows = row and not flatten_vector
    if bounds is None:
        return list(numbers.reshape((count, width // row, row) if rows else (count, width)))
    ends = bounds.tolist()
    if rows:
        return [numbers[a:b].reshape(-1, row) for a, b in zip(ends, ends[1:])]
    return [numbers[a:b] for a, b in zip(ends, ends[1:])]
