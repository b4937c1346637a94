import re

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.utils._validation import (
    as_table,
    check_int,
    check_int_at_least,
    check_int_between,
    check_real_at_least,
    check_real_between,
)


@pytest.mark.parametrize("value", [3, np.int64(3), np.uint8(3)], ids=["int", "int64", "uint8"])
def test_integers_of_any_kind_come_back_as_plain_ints(value):
    assert type(check_int(value, "k")) is int and check_int_at_least(value, "k", 3) == 3


@pytest.mark.parametrize(
    "value, minimum, error, message",
    [
        pytest.param(True, 0, TypeError, "k must be an integer, got True", id="bool"),
        pytest.param(np.bool_(True), 0, TypeError, "k must be an integer, got True", id="numpy-bool"),
        pytest.param(2.0, 0, TypeError, "k must be an integer, got 2.0", id="whole-float"),
        pytest.param("3", 0, TypeError, "k must be an integer, got '3'", id="text"),
        pytest.param(None, 0, TypeError, "k must be an integer, got None", id="none"),
        pytest.param(0, 1, ValueError, "k=0 must be >= 1", id="below-minimum"),
        pytest.param(np.int32(-5), 0, ValueError, "k=-5 must be >= 0", id="numpy-below-minimum"),
    ],
)
def test_refusals_name_the_argument_and_its_value(value, minimum, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_int_at_least(value, "k", minimum)


@pytest.mark.parametrize(
    "value, error, message",
    [
        pytest.param(-1, ValueError, "k=-1 must be between 0 and 4", id="below"),
        pytest.param(np.int8(5), ValueError, "k=5 must be between 0 and 4", id="numpy-above"),
        pytest.param(2.0, TypeError, "k must be an integer, got 2.0", id="whole-float"),
        pytest.param(False, TypeError, "k must be an integer, got False", id="bool"),
    ],
)
def test_integer_range_refusals_name_both_bounds(value, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_int_between(value, "k", 0, 4)


@pytest.mark.parametrize("value", [0, 4, np.uint8(2)], ids=["low", "high", "uint8"])
def test_integer_range_keeps_its_bounds_and_gives_ints(value):
    assert check_int_between(value, "k", 0, 4) == value and type(check_int_between(value, "k", 0, 4)) is int


@pytest.mark.parametrize(
    "value, error, message",
    [
        pytest.param(-0.5, ValueError, "x=-0.5 must be >= 0", id="below-minimum"),
        pytest.param(np.nan, ValueError, "x=nan must be >= 0", id="nan"),
        pytest.param(True, TypeError, "x must be a real number, got True", id="bool"),
        pytest.param(None, TypeError, "x must be a real number, got None", id="none"),
    ],
)
def test_real_refusals_name_the_argument_and_its_value(value, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_real_at_least(value, "x", 0)


@pytest.mark.parametrize("value", [0, 2, 0.25, np.float32(0.5), np.inf], ids=["zero", "int", "float", "f32", "inf"])
def test_reals_of_any_kind_come_back_as_floats(value):
    assert type(check_real_at_least(value, "x", 0)) is float


@pytest.mark.parametrize(
    "value, error, message",
    [
        pytest.param(-0.5, ValueError, "p=-0.5 must be between 0 and 100", id="below"),
        pytest.param(100.5, ValueError, "p=100.5 must be between 0 and 100", id="above"),
        pytest.param(np.nan, ValueError, "p=nan must be between 0 and 100", id="nan"),
        pytest.param(np.inf, ValueError, "p=inf must be between 0 and 100", id="inf"),
        pytest.param(False, TypeError, "p must be a real number, got False", id="bool"),
        pytest.param("5", TypeError, "p must be a real number, got '5'", id="text"),
    ],
)
def test_real_range_refusals_name_both_bounds(value, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_real_between(value, "p", 0, 100)


@pytest.mark.parametrize(
    "value", [0, 100, 37.5, np.float32(0.5), np.int16(7)], ids=["low", "high", "float", "f32", "i16"]
)
def test_real_range_keeps_its_bounds_and_gives_floats(value):
    assert check_real_between(value, "p", 0, 100) == float(value)
    assert type(check_real_between(value, "p", 0, 100)) is float


@pytest.mark.parametrize(
    "X, options, shape, dtype",
    [
        pytest.param([1, 2, 3], {}, (3, 1), np.int64, id="vector-as-column"),
        pytest.param(pd.DataFrame({"a": [1, 2], "b": [3, 4]}), {}, (2, 2), np.int64, id="frame"),
        pytest.param([[1, 2]], {"dtype": float}, (1, 2), np.float64, id="float"),
        pytest.param(np.zeros((2, 2, 2)), {"any_shape": True}, (2, 2, 2), np.float64, id="any-shape"),
        pytest.param([1, 2], {"any_shape": True}, (2,), np.int64, id="any-shape-keeps-vector"),
    ],
)
def test_as_table_converts_per_its_options(X, options, shape, dtype):
    table = as_table(X, **options)
    assert isinstance(table, np.ndarray) and table.shape == shape and table.dtype == dtype


def test_as_table_keeps_a_numpy_table_of_the_asked_type():
    table = np.ones((2, 3))
    assert as_table(table, dtype=float) is table and as_table(table, numpy_only=True) is table


def test_as_table_passes_none_only_when_allowed():
    assert as_table(None, allow_none=True) is None
    with pytest.raises(ValueError, match=re.escape("X must be one- or two-dimensional, got shape ()")):
        as_table(None)


@pytest.mark.parametrize(
    "X, options, message",
    [
        pytest.param(np.zeros((1, 1, 1)), {}, "Z must be one- or two-dimensional, got shape (1, 1, 1)", id="cube"),
        pytest.param(
            [1.0, 2.0], {"one_column": False}, "Z must be two-dimensional, got shape (2,)", id="vector-refused"
        ),
        pytest.param(
            [[1.0]],
            {"numpy_only": True},
            "Z must be a two-dimensional numpy array, got list of shape (1, 1)",
            id="list-refused",
        ),
        pytest.param(
            np.ones(2),
            {"numpy_only": True},
            "Z must be a two-dimensional numpy array, got ndarray of shape (2,)",
            id="numpy-vector-refused",
        ),
    ],
)
def test_as_table_refusals_name_the_argument_and_its_shape(X, options, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        as_table(X, "Z", **options)
