import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation.Punctavel import Punctavel


def test_the_record_keeps_its_objects_and_prints_them_as_they_print():
    features = [0.5, 2]
    point = Punctavel(1, features)
    assert str(point) == "Punctavel(label=1, feature_vector=[0.5, 2])"
    assert point.label == 1 and point.feature_vector is features
    features.append(3)
    assert str(point) == "Punctavel(label=1, feature_vector=[0.5, 2, 3])"
    assert str(Punctavel(label=None, feature_vector="x")) == "Punctavel(label=None, feature_vector=x)"
    long = np.arange(40.0)
    assert str(Punctavel(0, long)).count("\n") == str(long).count("\n") > 0


def test_the_record_is_read_only_and_compares_by_identity():
    point = Punctavel(1, [1])
    with pytest.raises(AttributeError):
        point.label = 2
    assert point != Punctavel(1, [1])
    with pytest.raises(TypeError):
        Punctavel(1)
