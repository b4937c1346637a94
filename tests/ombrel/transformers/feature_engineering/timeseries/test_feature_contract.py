"""What every public feature shares, tested once over all of them: refused input and its
catalogue texts, the empty answer, pandas input, untouched arguments, degenerate input under
strict warning filters, and the documentation layout. The stated exceptions are listed."""

import inspect
import math
import re
import warnings

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tessan_ts_libs.utils.messages.messages import Messages

# identity takes anything numpy can turn into an array, without any check
PUBLIC = [name for name in F.__all__ if not name.startswith("_") and name != "identity"]

# the features whose empty answer is the integer 0 rather than a float NaN
ZERO_WHEN_EMPTY = {
    "count",
    "large_standard_deviation",
    "longest_strike_below_mean",
    "longest_strike_above_mean",
    "percentage_of_reoccurring_datapoints_to_all_datapoints",
    "percentage_of_reoccurring_values_to_all_values",
    "sum_of_reoccurring_values",
    "sum_of_reoccurring_data_points",
    "ratio_unique_value_number_to_tidelane_length",
    "cumsum",
    "sum_log_values",
    "autocor_length",
    "outlier_segment_count",
    "median_crossing_points",
    "mean_crossing_points",
    "variance_larger_than_standard_deviation",
    "has_duplicate_max",
    "has_duplicate_min",
    "has_duplicate",
    "time_reversal_asymmetry_statistic",
    "c3",
    "symmetry_looking",
}
# the other stated exceptions to the float NaN of an empty series
EMPTY_ANSWERS = {
    "sum_values": lambda result: result == 0.0,  # numpy's sum of nothing
    "median_abs_dev": lambda result: isinstance(result, np.floating) and np.isnan(result),
    "count_nan": lambda result: type(result) is int,  # counts the NaN values it is given
}
# the features without a length test, which take a zero-dimensional array as it is
NO_LENGTH_TEST = {"count_nan", "sum_values"}


def _is_empty_answer(name, result):
    if name in ZERO_WHEN_EMPTY:
        return type(result) is int and result == 0
    if name in EMPTY_ANSWERS:
        return EMPTY_ANSWERS[name](result)
    return type(result) is float and math.isnan(result)


@pytest.mark.parametrize("name", PUBLIC)
@pytest.mark.parametrize(
    "x, message_id",
    [
        ([1.0, 2.0, 3.0], "TESSANTSLIBS0019E"),
        (np.float64(1.0), "TESSANTSLIBS0019E"),
        (np.ones((4, 1)), "TESSANTSLIBS0020E"),
        (pd.DataFrame({"a": [1.0, 2.0, 3.0]}), "TESSANTSLIBS0020E"),
    ],
    ids=["list", "numpy_scalar", "column", "frame"],
)
def test_refused_input_raises_the_catalogue_text(name, x, message_id):
    text = Messages.get_message(message_id=message_id)
    with pytest.raises(ValueError, match=re.escape(text)) as raised:
        getattr(F, name)(x)
    assert raised.value.args == (text,)


@pytest.mark.parametrize("name", PUBLIC)
@pytest.mark.parametrize(
    "x",
    [np.array([]), np.array([np.nan, np.nan]), pd.Series([np.nan])],
    ids=["empty", "all_nan", "nan_series"],
)
def test_empty_input_gives_the_empty_answer(name, x):
    result = getattr(F, name)(x)
    assert _is_empty_answer(name, result), repr(result)


@pytest.mark.parametrize("name", PUBLIC)
def test_pandas_series_gives_the_result_of_its_values(name):
    values = np.random.default_rng(7).normal(2.0, 1.5, size=40)
    values[[3, 17]] = np.nan
    function = getattr(F, name)
    series = pd.Series(values, index=range(100, 140))
    np.testing.assert_array_equal(function(series), function(values))
    if name != "count_nan":
        np.testing.assert_array_equal(function(series), function(values[~np.isnan(values)]))


@pytest.mark.parametrize("name", sorted(set(PUBLIC) - NO_LENGTH_TEST))
def test_zero_dimensional_array(name):
    # the NaN filter turns it into a series of one value; without it, it has no length
    np.testing.assert_array_equal(getattr(F, name)(np.array(0.25)), getattr(F, name)(np.array([0.25])))
    if name == "sum_log_values":  # its zero filter always runs
        assert F.sum_log_values(np.array(math.e), ignore_nan=False) == pytest.approx(1.0)
    else:
        with pytest.raises(TypeError):
            getattr(F, name)(np.array(0.25), ignore_nan=False)


@pytest.mark.parametrize("name", PUBLIC)
def test_the_argument_is_left_untouched(name):
    x = np.array([3.0, np.nan, -1.0, 7.0, 7.0, 0.0, 2.5, np.nan, 9.0, -4.0, 1.0, 5.0])
    before = x.copy()
    getattr(F, name)(x)
    if name != "count_nan":
        getattr(F, name)(x, ignore_nan=False)
    np.testing.assert_array_equal(x, before)


DEGENERATE = {
    "one_value": (np.array([4.0]), True),
    "constant": (np.full(9, 0.1), True),
    "zeros": (np.zeros(6), True),
    "more_zeros": (np.zeros(12), True),
    "nan_kept": (np.array([1.0, np.nan, 3.0, 4.0, 8.0, 2.0]), False),
    "infinite": (np.array([1.0, np.inf, 3.0, 4.0]), True),
}


@pytest.mark.parametrize("name", PUBLIC)
@pytest.mark.parametrize("case", list(DEGENERATE))
def test_degenerate_input_neither_raises_nor_warns(name, case):
    # a runner that turns warnings into errors puts its filter in front of the face's
    x, ignore_nan = DEGENERATE[case]
    kwargs = {} if name == "count_nan" else {"ignore_nan": ignore_nan}
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        strict = getattr(F, name)(x, **kwargs)
    np.testing.assert_array_equal(strict, getattr(F, name)(x, **kwargs))


@pytest.mark.parametrize("name", PUBLIC + ["identity"])
def test_documentation_has_a_summary_and_a_line_per_parameter(name):
    lines = [line.strip() for line in getattr(F, name).__doc__.strip().splitlines()]
    assert lines[0].startswith("Computes") and lines[1] == ""
    parameters, returns = lines.index("Parameters:"), lines.index("Return:")
    documented = [line.split(" ")[0] for line in lines[parameters + 1 : returns]]
    assert documented == list(inspect.signature(getattr(F, name)).parameters)
    assert lines[returns + 1]
