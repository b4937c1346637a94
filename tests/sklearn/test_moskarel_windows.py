"""Lag windows of series, plain and centred row by row."""

import re

import numpy as np
import pandas as pd
import pytest
from scipy.stats import zscore
from sklearn.exceptions import NotFittedError

from tessan_ts_libs.sklearn.moskarel import (
    StandardRowMeanCenterMTS,
    WindowStandardRowMeanCenterMTS,
    WindowStandardRowMeanCenterUTS,
    WindowTransformerMTS,
)
from tessan_ts_libs.utils.messages.messages import Messages

nan = np.nan
RAMP = np.arange(10.0)
CENTRED_RAMP_ROW = [-np.sqrt(1.5), 0.0, np.sqrt(1.5)]


def _series_blocks_reference(X, lookback):
    """Series-block windows built with pandas shifts, one series after another."""
    blocks = [
        pd.concat([pd.Series(column).shift(k) for k in range(lookback - 1, -1, -1)], axis=1).values for column in X.T
    ]
    return np.hstack(blocks)


def test_windows_and_next_values_of_two_series():
    a, b = np.arange(5.0), np.arange(10.0, 15.0)
    X = np.column_stack([a, b])
    windows, targets = WindowTransformerMTS(lookback_window=3).fit_transform(X, X)
    np.testing.assert_array_equal(windows, [[0, 1, 2, 10, 11, 12], [1, 2, 3, 11, 12, 13]])
    np.testing.assert_array_equal(targets, [[3, 13], [4, 14]])
    windows, targets = WindowTransformerMTS(3).transform(X)
    np.testing.assert_array_equal(windows[:2], [[1, 1.5, 0, 11, 11.5, 10], [1, 0, 1, 11, 10, 11]])
    np.testing.assert_array_equal(windows[2:], _series_blocks_reference(X, 3)[2:])
    assert targets is None


@pytest.mark.parametrize("lookback", [1, 2, 4])
def test_windows_with_targets_keep_the_complete_steps(lookback):
    X = np.random.default_rng(lookback).integers(0, 9, size=(8, 3))
    windows, targets = WindowTransformerMTS(lookback).transform(X, X)
    np.testing.assert_array_equal(windows, _series_blocks_reference(X, lookback)[lookback - 1 : -1])
    np.testing.assert_array_equal(targets, X[lookback:])
    assert windows.dtype == targets.dtype == np.float64


def test_as_many_rows_as_a_window_leave_no_step_with_a_next_value():
    windows, targets = WindowTransformerMTS(4).transform(np.ones((4, 2)), np.ones((4, 2)))
    assert windows.shape == (0, 8) and targets.shape == (0, 2)


def test_a_missing_value_drops_the_same_steps_in_every_series():
    t = np.arange(12.0)
    X = np.column_stack([t, 100 + t])
    X[5, 1] = nan
    windows, targets = WindowTransformerMTS(3).transform(X, X)
    steps = windows[:, 2]
    np.testing.assert_array_equal(steps, [2, 3, 8, 9, 10])
    np.testing.assert_array_equal(windows[:, 5], 100 + steps)
    np.testing.assert_array_equal(targets, np.column_stack([steps + 1, 101 + steps]))


@pytest.mark.parametrize(
    "transformer, X, y, error, message",
    [
        pytest.param(
            WindowTransformerMTS(),
            np.ones((5, 2)),
            None,
            ValueError,
            re.escape(Messages.get_message(message_id="TESSANTSLIBS0008E")),
            id="no-window",
        ),
        pytest.param(
            WindowTransformerMTS(4),
            np.ones((3, 2)),
            None,
            ValueError,
            "X has 3 rows, fewer than lookback_window=4",
            id="fewer-rows-than-a-window",
        ),
        pytest.param(
            WindowTransformerMTS(2, 2),
            np.ones((5, 1)),
            np.ones((5, 1)),
            ValueError,
            "prediction_horizon=2 must be 1 when targets are given",
            id="longer-horizon",
        ),
        pytest.param(
            WindowTransformerMTS(2),
            np.ones((5, 2)),
            np.ones((5, 1)),
            ValueError,
            "y has 1 columns but X has 2 series",
            id="too-few-targets",
        ),
        pytest.param(
            WindowTransformerMTS(2),
            np.ones((5, 2)),
            np.ones((4, 2)),
            ValueError,
            "y has 4 rows but X has 5",
            id="other-target-rows",
        ),
        pytest.param(
            WindowTransformerMTS(2), np.array([[1.0, nan]] * 3), None, ValueError, "hold no value", id="an-empty-series"
        ),
        pytest.param(
            WindowStandardRowMeanCenterUTS(4),
            RAMP[:3],
            None,
            ValueError,
            "X has 3 rows, fewer than lookback_window=4",
            id="short-series",
        ),
        pytest.param(
            WindowStandardRowMeanCenterUTS(None),
            RAMP,
            None,
            TypeError,
            "lookback_window must be an integer",
            id="univariate-without-window",
        ),
        pytest.param(
            WindowStandardRowMeanCenterUTS(3, 2),
            RAMP,
            RAMP,
            ValueError,
            "prediction_horizon=2 must be 1",
            id="univariate-longer-horizon",
        ),
        pytest.param(
            WindowStandardRowMeanCenterUTS(3),
            RAMP,
            np.ones((10, 2)),
            ValueError,
            "y must hold one target series",
            id="univariate-two-targets",
        ),
        pytest.param(
            WindowStandardRowMeanCenterMTS(3),
            np.ones((6, 2)),
            None,
            NotFittedError,
            "row_transformers is None",
            id="multivariate-before-fit",
        ),
        pytest.param(
            WindowStandardRowMeanCenterMTS(3).fit(np.ones((6, 1))),
            np.ones((6, 2)),
            None,
            ValueError,
            "X has 2 series but the transformer was fitted on 1",
            id="multivariate-more-series",
        ),
    ],
)
def test_window_transformers_refuse_what_they_cannot_cut(transformer, X, y, error, message):
    with pytest.raises(error, match=message):
        transformer.transform(X, y)


def test_a_table_without_columns_gives_nothing():
    assert WindowTransformerMTS().transform(np.empty((4, 0))) == (None, None)
    assert WindowStandardRowMeanCenterMTS(3).fit(np.ones((4, 2))).transform(np.empty((4, 0))) == (None, None)


def test_univariate_ramp_windows_centre_to_one_row_and_turn_back():
    transformer = WindowStandardRowMeanCenterUTS(lookback_window=3)
    windows, targets = transformer.fit_transform(RAMP, RAMP)
    np.testing.assert_allclose(windows, [CENTRED_RAMP_ROW] * 7, rtol=1e-15)
    np.testing.assert_allclose(targets, np.full((7, 1), 2 * np.sqrt(1.5)), rtol=1e-15)
    np.testing.assert_allclose(transformer.inverse_transform(targets), RAMP[3:].reshape(-1, 1), rtol=1e-15)


def test_univariate_windows_without_targets_fill_the_first_lags_with_lag_means():
    windows, targets = WindowStandardRowMeanCenterUTS(3).transform(RAMP)
    raw = np.vstack([[3.5, 4.0, 0.0], [3.5, 0.0, 1.0], np.column_stack([RAMP[:-2], RAMP[1:-1], RAMP[2:]])])
    np.testing.assert_allclose(windows, zscore(raw, axis=1), rtol=1e-12)
    assert targets is None


def test_univariate_windows_of_one_value_are_noise_and_targets_are_steps():
    x = np.array([1.0, 4.0, 2.0, 8.0])
    windows, targets = WindowStandardRowMeanCenterUTS(1, random_state=7).transform(x, x)
    np.testing.assert_array_equal(windows, np.random.default_rng(7).normal(0, 1e-5, size=(3, 1)))
    np.testing.assert_array_equal(targets.ravel(), np.diff(x))


def _stretches(rows, columns, seed):
    """Noisy series with constant stretches, so that some windows have no spread."""
    table = np.random.default_rng(seed).normal(size=(rows, columns)).round(1)
    table[3:8, 0] = 2.5
    table[9:14, -1] = -1.0
    return table


def _chain(X, y, lookback, random_state):
    windows, targets = WindowTransformerMTS(lookback_window=lookback).fit_transform(X, y)
    return StandardRowMeanCenterMTS(lookback_window=lookback, random_state=random_state).fit_transform(windows, targets)


@pytest.mark.parametrize(
    "lookback, seed, with_targets, with_gap",
    [
        (3, 42, True, False),
        (3, 42, False, False),
        (1, 5, True, False),
        (4, None, True, True),
        (5, 9, False, True),
    ],
)
def test_windowed_centring_equals_windows_then_block_centring(lookback, seed, with_targets, with_gap):
    X = _stretches(20, 3, lookback)
    if with_gap:
        X[11, 1] = nan
    y = X if with_targets else None
    if seed is None:  # the same entropy for both sides
        seed = np.random.SeedSequence().entropy
    expected = _chain(X, y, lookback, seed)
    got = WindowStandardRowMeanCenterMTS(lookback_window=lookback, random_state=seed).fit_transform(X, y)
    for actual, wanted in zip(got, expected):
        np.testing.assert_array_equal(actual, wanted)
    assert np.abs(got[0]).min() < 1e-4  # constant windows were replaced by noise


def test_multivariate_ramp_windows_and_their_inverse():
    X = np.column_stack([RAMP, RAMP])
    transformer = WindowStandardRowMeanCenterMTS(lookback_window=3).fit(X)
    windows, targets = transformer.transform(X, X)
    np.testing.assert_allclose(windows, [CENTRED_RAMP_ROW * 2] * 7, rtol=1e-15)
    np.testing.assert_allclose(transformer.inverse_transform(targets), X[3:], rtol=1e-15)
    np.testing.assert_allclose(transformer.inverse_transform(targets[:, 0]), X[3:, :1], rtol=1e-15)
    windows, targets = transformer.transform(X)
    assert windows.shape == (10, 6) and targets is None


def test_multivariate_refit_draws_new_noise_and_a_new_object_repeats_it():
    X = _stretches(16, 2, 0)
    transformer = WindowStandardRowMeanCenterMTS(lookback_window=3, random_state=4)
    first = transformer.fit_transform(X)[0]
    second = transformer.fit_transform(X)[0]
    assert 0 < np.abs(first - second).max() < 1e-4  # only the noise of constant windows differs
    np.testing.assert_array_equal(WindowStandardRowMeanCenterMTS(3, random_state=4).fit_transform(X)[0], first)


def test_multivariate_inverse_of_none_is_none_with_a_note(capsys):
    transformer = WindowStandardRowMeanCenterMTS(3).fit(np.ones((5, 1)))
    assert transformer.inverse_transform(None) is None
    assert capsys.readouterr().out == "ERROR: y is None\n"
    with pytest.raises(NotFittedError, match="row_transformers is None"):
        WindowStandardRowMeanCenterMTS(3).inverse_transform(np.ones(3))
