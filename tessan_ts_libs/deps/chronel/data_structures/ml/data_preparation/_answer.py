"""Reading the engine's feature-vector answer into (key, label, feature) items."""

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
    items = []
    for item in json.loads(answer)["key_and_vector"]:
        feature = item["feature"]
        if feature_as_array:
            feature = array_of(feature, flatten_vector)
        label = label_of(item["label"], flatten_vector)
        items.append((item["key"], label, feature))
    return items
