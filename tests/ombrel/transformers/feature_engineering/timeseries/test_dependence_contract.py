"""What every dependence, spectrum and complexity feature shares: the empty answer and warnings."""

import warnings

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import _dependence, functions

PUBLIC = [name for name in _dependence.__all__ if not name.startswith("_")]
ANSWER_ZERO_WHEN_EMPTY = {"time_reversal_asymmetry_statistic", "c3", "symmetry_looking"}


@pytest.mark.parametrize("name", PUBLIC)
@pytest.mark.parametrize("x", [np.array([]), np.array([np.nan, np.nan])], ids=["empty", "all-nan"])
def test_empty_series_gives_nan_or_integer_zero(name, x):
    result = getattr(functions, name)(x)
    if name in ANSWER_ZERO_WHEN_EMPTY:
        assert result == 0 and type(result) is int
    else:
        assert type(result) is float and np.isnan(result)


@pytest.mark.parametrize("name", PUBLIC)
def test_refuses_lists_and_frames(name):
    with pytest.raises(ValueError):
        getattr(functions, name)([1.0, 2.0, 3.0])
    with pytest.raises(ValueError):
        getattr(functions, name)(pd.DataFrame({"a": [1.0, 2.0, 3.0]}))


@pytest.mark.parametrize("name", PUBLIC)
def test_degenerate_series_never_warn_even_when_warnings_are_errors(name):
    feature = getattr(functions, name)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for x in (np.zeros(12), np.full(7, 0.1), np.array([3.0]), np.array([1.0, np.inf, 2.0, 5.0])):
            try:
                feature(x)
            except ValueError as error:  # only the catalogue's too-short embedding may refuse
                assert name in {"perm_entropy", "svd_entropy"}, error


@pytest.mark.parametrize("name", PUBLIC)
def test_pandas_series_gives_the_same_as_its_array(name):
    x = np.random.default_rng(3).normal(size=40)
    feature = getattr(functions, name)
    np.testing.assert_array_equal(feature(pd.Series(x)), feature(x))
