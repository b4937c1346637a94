import re

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.transformers.utils.artisel import (
    check_single_dimensional_array,
    remove_nan_single_dimensional_array,
    remove_zero_single_dimensional_array,
)
from tessan_ts_libs.utils.messages.messages import Messages

NOT_ARRAY = Messages.get_message(message_id="TESSANTSLIBS0019E")
TOO_MANY_DIMS = Messages.get_message(message_id="TESSANTSLIBS0020E")


@pytest.mark.parametrize(
    "x",
    [
        np.array([1.0, np.nan, 3.0]),
        np.array([], dtype=float),
        np.array(2.5),
        np.array([1, 2], dtype=np.int32),
    ],
    ids=["floats", "empty", "zero-dim", "int32"],
)
def test_check_returns_the_very_array(x):
    before = x.copy()
    result = check_single_dimensional_array(x)
    assert result is x
    assert result.dtype == before.dtype
    np.testing.assert_array_equal(result, before)


def test_check_converts_a_series_to_its_array():
    series = pd.Series([1.0, np.nan, 3.0], index=[10, 20, 30])
    result = check_single_dimensional_array(series)
    assert type(result) is np.ndarray
    np.testing.assert_array_equal(result, [1.0, np.nan, 3.0])


@pytest.mark.parametrize(
    "x, message",
    [
        ([1.0, 2.0], NOT_ARRAY),
        ((1.0, 2.0), NOT_ARRAY),
        (None, NOT_ARRAY),
        (3.0, NOT_ARRAY),
        (np.float64(3.0), NOT_ARRAY),
        (pd.DataFrame({"a": [1.0, 2.0]}), TOO_MANY_DIMS),
        (pd.DataFrame({"a": []}), TOO_MANY_DIMS),
        (np.zeros((5, 1)), TOO_MANY_DIMS),
        (np.zeros((2, 2, 2)), TOO_MANY_DIMS),
    ],
    ids=["list", "tuple", "none", "float", "numpy-scalar", "one-column-frame", "empty-frame", "column", "three-dims"],
)
def test_check_refuses(x, message):
    with pytest.raises(ValueError, match=re.escape(message)) as raised:
        check_single_dimensional_array(x)
    assert raised.value.args == (message,)


@pytest.mark.parametrize(
    "x, expected",
    [
        (np.array([1.0, np.nan, 3.0]), np.array([1.0, 3.0])),
        (np.array([np.nan, np.nan]), np.array([], dtype=float)),
        (np.array([3, 1, 3]), np.array([3, 1, 3])),
        (np.array(np.nan), np.array([], dtype=float)),
        (np.array(4.0), np.array([4.0])),
    ],
    ids=["some-nan", "all-nan", "integers", "zero-dim-nan", "zero-dim-value"],
)
def test_remove_nan(x, expected):
    before = x.copy()
    result = remove_nan_single_dimensional_array(x)
    assert result is not x
    assert result.dtype == x.dtype
    np.testing.assert_array_equal(result, expected)
    np.testing.assert_array_equal(x, before)


def test_remove_nan_refuses_text():
    with pytest.raises(TypeError):
        remove_nan_single_dimensional_array(np.array(["a", "b"]))


@pytest.mark.parametrize(
    "x, expected",
    [
        (np.array([0.0, 1.5, -0.0, np.nan, 2.0]), np.array([1.5, np.nan, 2.0])),
        (np.array([0, 0]), np.array([], dtype=int)),
        (np.array(0.0), np.array([], dtype=float)),
    ],
    ids=["mixed", "all-zero", "zero-dim"],
)
def test_remove_zero(x, expected):
    before = x.copy()
    result = remove_zero_single_dimensional_array(x)
    assert result.dtype == x.dtype
    np.testing.assert_array_equal(result, expected)
    np.testing.assert_array_equal(x, before)
