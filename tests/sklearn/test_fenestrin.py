import re

import numpy as np
import pandas as pd
import pytest
from sklearn.exceptions import NotFittedError

from tessan_ts_libs.sklearn.fenestrin import SmallDataWindowTargetTransformer, SmallDataWindowTransformer

nan = np.nan


def _shift_reference(table, shifts):
    """The pandas way of laying shifted copies of a table side by side."""
    frame = pd.DataFrame(table)
    return pd.concat([frame.shift(k) for k in shifts], axis=1).values


@pytest.mark.parametrize("lookback", [1, 2, 4, 7])
def test_windows_match_shifted_copies_of_the_table(lookback):
    table = np.random.default_rng(lookback).normal(size=(9, 3))
    table[4, 1] = nan
    expected = _shift_reference(table, range(lookback - 1, -1, -1))
    np.testing.assert_array_equal(SmallDataWindowTransformer(lookback).transform(table), expected)


@pytest.mark.parametrize("horizon", [1, 2, 5, 12])
def test_targets_match_copies_shifted_up(horizon):
    table = np.random.default_rng(horizon).normal(size=(9, 2))
    expected = _shift_reference(table, range(-1, -horizon - 1, -1))
    np.testing.assert_array_equal(
        SmallDataWindowTargetTransformer(prediction_horizon=horizon).transform(X=table), expected
    )


@pytest.mark.parametrize(
    "horizon, expected",
    [
        pytest.param(2, [[2, 3], [3, 4], [4, nan], [nan, nan]], id="two-steps"),
        pytest.param(1, [[2], [3], [4], [nan]], id="one-step"),
        pytest.param(
            5, [[2, 3, 4, nan, nan], [3, 4, nan, nan, nan], [4] + [nan] * 4, [nan] * 5], id="beyond-the-table"
        ),
    ],
)
def test_targets_of_one_series(horizon, expected):
    result = SmallDataWindowTargetTransformer(horizon).fit(None).transform(X=np.array([1.0, 2, 3, 4]))
    np.testing.assert_array_equal(result, expected)


def test_windows_of_one_series_hold_the_rows_up_to_each_row():
    result = SmallDataWindowTransformer(lookback_window=3).transform(np.array([1, 2, 3, 4]))
    np.testing.assert_array_equal(result, [[nan, nan, 1], [nan, 1, 2], [1, 2, 3], [2, 3, 4]])


def test_a_table_without_rows_gives_windows_without_rows():
    assert SmallDataWindowTransformer(3).transform(np.empty((0, 2))).shape == (0, 6)


@pytest.mark.parametrize("lookback", [1, 0, -2])
def test_a_window_of_one_row_is_the_table_itself(lookback):
    table = np.array([[1, 2], [3, 4], [5, 6]])
    result = SmallDataWindowTransformer(lookback).transform(table)
    np.testing.assert_array_equal(result, table)
    assert result.dtype == table.dtype and result is not table


@pytest.mark.parametrize("columns, chosen", [(1, 30), (5, 30), (6, 20)])
def test_fit_chooses_the_window_by_column_count_and_keeps_it(columns, chosen):
    transformer = SmallDataWindowTransformer().fit(np.zeros((40, columns)))
    assert transformer.get_params()["lookback_window"] == chosen
    assert transformer.fit(np.zeros((40, 11 - columns))).lookback_window == chosen


_TRAIN = np.array([[1.0], [2.0], [3.0], [4.0], [5.0]])  # p, q, r, s, t


@pytest.mark.parametrize(
    "new, expected",
    [
        pytest.param(_TRAIN, [[nan, nan, 1], [nan, 1, 2], [1, 2, 3], [2, 3, 4], [3, 4, 5]], id="training-table"),
        pytest.param([[6.0], [7.0]], [[4, 5, 6], [5, 6, 7]], id="fewer-rows-than-a-window"),
        pytest.param(
            [[6.0], [7.0], [8.0], [9.0]],
            [[4, 5, 6], [5, 6, 7], [6, 7, 8], [7, 8, 9]],
            id="new-rows-completed-from-the-cache",
        ),
        pytest.param(
            [[0.0], [3.0], [4.0], [5.0]],
            [[nan, nan, 0], [nan, 0, 3], [0, 3, 4], [3, 4, 5]],
            id="ending-with-the-cached-rows",
        ),
        pytest.param(np.empty((0, 1)), [[nan, nan, 3], [nan, 3, 4], [3, 4, 5]], id="no-rows"),
    ],
)
def test_cached_training_window_goes_in_front_of_new_rows(new, expected):
    transformer = SmallDataWindowTransformer(3, cache_last_window_trainset=True).fit(_TRAIN)
    np.testing.assert_array_equal(transformer.transform(np.asarray(new)), expected)


def test_a_cache_with_a_missing_value_goes_in_front_even_of_the_training_table():
    train = np.array([[1.0], [2.0], [nan], [4.0], [5.0]])
    transformer = SmallDataWindowTransformer(3, cache_last_window_trainset=True).fit(train)
    np.testing.assert_array_equal(transformer.transform(train)[:2], [[4, 5, 1], [5, 1, 2]])


def test_a_short_training_table_is_cached_whole():
    transformer = SmallDataWindowTransformer(4, cache_last_window_trainset=True).fit(_TRAIN[:2])
    np.testing.assert_array_equal(transformer.X_train_last_window_, _TRAIN[:2])
    np.testing.assert_array_equal(transformer.transform(np.array([[3.0]])), [[nan, 1, 2, 3]])


def test_the_cache_does_not_follow_later_changes_to_the_training_array():
    train = _TRAIN.copy()
    transformer = SmallDataWindowTransformer(3, cache_last_window_trainset=True).fit(train)
    train[-1] = 50.0
    np.testing.assert_array_equal(transformer.transform(np.array([[6.0]])), [[4, 5, 6]])


@pytest.mark.parametrize(
    "transformer, X, error, message",
    [
        pytest.param(SmallDataWindowTransformer(), _TRAIN, NotFittedError, "lookback_window is None", id="no-window"),
        pytest.param(
            SmallDataWindowTransformer(3, True),
            _TRAIN,
            NotFittedError,
            "no training window is cached",
            id="cache-before-fit",
        ),
        pytest.param(
            SmallDataWindowTransformer(2.5),
            _TRAIN,
            TypeError,
            "lookback_window must be an integer",
            id="fractional-window",
        ),
        pytest.param(
            SmallDataWindowTransformer(3, True).fit(_TRAIN),
            np.ones((2, 2)),
            ValueError,
            "X has 2 columns but the cached training window has 1",
            id="other-width",
        ),
        pytest.param(
            SmallDataWindowTargetTransformer(0),
            _TRAIN,
            ValueError,
            "prediction_horizon=0 must be >= 1",
            id="no-horizon",
        ),
    ],
)
def test_transform_refuses_what_it_cannot_window(transformer, X, error, message):
    with pytest.raises(error, match=re.escape(message)):
        transformer.transform(X)
