"""Row centring of window tables: one table of rows, and a table of series blocks."""

import re

import numpy as np
import pytest
from scipy.stats import zscore
from sklearn.exceptions import NotFittedError
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.sklearn.moskarel import (
    StandardRowMeanCenter,
    StandardRowMeanCenterMTS,
    WindowStandardRowMeanCenterMTS,
)
from tessan_ts_libs.utils.messages.messages import Messages

nan = np.nan
SQRT_3_2 = np.sqrt(1.5)


def _message(message_id):
    return re.escape(Messages.get_message(message_id=message_id))


def test_rows_and_targets_are_scaled_by_the_row_statistics_and_turned_back():
    centring = StandardRowMeanCenter(add_noise=False)
    X, y = np.array([[1, 2, 3], [5, 5, 5]]), np.array([[4], [6]])
    centred, targets = centring.fit_transform(X, y)
    np.testing.assert_allclose(centred, [[-SQRT_3_2, 0, SQRT_3_2], [0, 0, 0]], rtol=1e-15)
    np.testing.assert_allclose(targets, [[2 * SQRT_3_2], [1.0]], rtol=1e-15)
    np.testing.assert_allclose(centring.X_std, [[np.sqrt(2 / 3)], [1.0]])
    np.testing.assert_array_equal(centring.zero_std_idx, [1])
    np.testing.assert_allclose(centring.inverse_transform(targets), [[4.0], [6.0]], rtol=1e-15)


def test_rows_with_spread_match_scipy_zscore():
    X = np.random.default_rng(0).normal(size=(6, 5)) * 10 + 3
    centred, none = StandardRowMeanCenter().fit_transform(X)
    np.testing.assert_allclose(centred, zscore(X, axis=1), rtol=1e-12)
    assert none is None


def test_constant_rows_get_seeded_noise_and_keep_their_targets_turned_back():
    X = np.array([[2.0], [7.0], [7.0]])  # one column: every row is constant
    y = np.array([[3.0], [9.0], [5.0]])
    centred, targets = StandardRowMeanCenter(random_state=5).fit_transform(X, y)
    expected_noise = np.random.default_rng(5).normal(0, 1e-5, size=(3, 1))
    np.testing.assert_array_equal(centred, expected_noise)
    np.testing.assert_array_equal(targets, y - X)
    centring = StandardRowMeanCenter(add_noise=False).fit(X)
    np.testing.assert_array_equal(centring.transform(X)[0], np.zeros((3, 1)))
    np.testing.assert_array_equal(centring.inverse_transform(centring.transform(X, y)[1]), y)


def test_no_draw_without_constant_rows_and_none_for_a_row_with_nan():
    centring = StandardRowMeanCenter(random_state=1)
    before = centring.rng.bit_generator.state
    centred, targets = centring.fit_transform(np.array([[1.0, nan], [1.0, 2.0]]), np.array([[1.0], [2.0]]))
    assert centring.rng.bit_generator.state == before
    assert np.isnan(centred[0]).all() and np.isnan(targets[0]).all()


def test_one_fitted_row_turns_back_any_number_of_values():
    centring = StandardRowMeanCenter().fit(np.array([[1.0, 3.0]]))
    np.testing.assert_allclose(centring.inverse_transform(np.array([0.0, 1.0, -1.0])), [[2.0], [3.0], [1.0]])


@pytest.mark.parametrize(
    "call, error, message",
    [
        pytest.param(lambda c: c.transform(np.ones((2, 2))), NotFittedError, "not fitted", id="transform-before-fit"),
        pytest.param(lambda c: c.inverse_transform(np.ones(2)), NotFittedError, "not fitted", id="inverse-before-fit"),
        pytest.param(lambda c: c.fit(np.ones(3)), ValueError, "X must be two-dimensional", id="one-dimensional"),
        pytest.param(
            lambda c: c.set_params(noise_var=-1e-5).fit(np.ones((2, 2))),
            ValueError,
            "noise_var=-1e-05 must be >= 0",
            id="negative-noise",
        ),
        pytest.param(
            lambda c: c.set_params(noise_var="small").fit(np.ones((2, 2))),
            TypeError,
            "noise_var must be a real number, got 'small'",
            id="noise-of-text",
        ),
        pytest.param(
            lambda c: c.fit(np.ones((2, 2))).transform(np.ones((3, 2))),
            ValueError,
            "X has 3 rows but the transformer was fitted on 2",
            id="other-rows",
        ),
        pytest.param(
            lambda c: c.fit(np.ones((2, 2))).transform(np.ones((2, 2)), np.ones((1, 1))),
            ValueError,
            "y has 1 rows",
            id="other-target-rows",
        ),
        pytest.param(
            lambda c: c.fit(np.ones((2, 2))).inverse_transform(np.ones(4)),
            ValueError,
            "y holds 4 values but the transformer was fitted on 2 rows",
            id="other-prediction-count",
        ),
    ],
)
def test_row_centring_refuses_mismatched_input(call, error, message):
    with pytest.raises(error, match=re.escape(message)):
        call(StandardRowMeanCenter())


def test_blocks_are_centred_each_by_its_own_row_statistics():
    centring = StandardRowMeanCenterMTS(lookback_window=2, random_state=3)
    centred, targets = centring.fit_transform(np.array([[1.0, 3.0, 10.0, 10.0]]), np.array([[5.0, 12.0]]))
    np.testing.assert_array_equal(centred[:, :2], [[-1.0, 1.0]])
    block_seed = np.random.default_rng(3).integers(1e6, size=2)[1]
    np.testing.assert_array_equal(centred[:, 2:], np.random.default_rng(block_seed).normal(0, 1e-5, size=(1, 2)))
    np.testing.assert_array_equal(targets, [[3.0, 2.0]])
    np.testing.assert_array_equal(centring.inverse_transform(np.array([[3.0, 2.0]])), [[5.0, 12.0]])


def test_columns_beyond_the_last_whole_block_are_left_out():
    X = np.random.default_rng(0).normal(size=(5, 7))
    centred, targets = StandardRowMeanCenterMTS(lookback_window=3).fit_transform(X, X[:, :2])
    np.testing.assert_allclose(centred, np.hstack([zscore(X[:, :3], axis=1), zscore(X[:, 3:6], axis=1)]))
    assert targets.shape == (5, 2)
    assert StandardRowMeanCenterMTS(lookback_window=8).fit_transform(X, X) == (None, None)


def test_a_one_dimensional_prediction_is_turned_back_with_the_first_block():
    centring = StandardRowMeanCenterMTS(lookback_window=2)
    centring.fit_transform(np.array([[1.0, 3.0, 10.0, 20.0], [0.0, 4.0, 1.0, 1.0]]))
    np.testing.assert_allclose(centring.inverse_transform(np.array([1.0, 0.5])), [[3.0], [3.0]])


def test_a_refit_repeats_the_first_fit_noise_included():
    X = np.array([[1.0, 1.0, 2.0, 5.0], [4.0, 4.0, 3.0, 3.0], [0.0, 2.0, 6.0, 6.0]])
    centring = StandardRowMeanCenterMTS(lookback_window=2, random_state=11)
    first = centring.fit_transform(X, X[:, [1, 3]])
    second = centring.fit_transform(X, X[:, [1, 3]])
    assert len(centring.transformers) == 2
    for got, want in zip(second, first):
        np.testing.assert_array_equal(got, want)
    assert not np.array_equal(
        StandardRowMeanCenterMTS(lookback_window=2, random_state=12).fit_transform(X)[0], first[0]
    )


@pytest.mark.parametrize(
    "call, error, message",
    [
        pytest.param(lambda: StandardRowMeanCenterMTS(), ValueError, _message("TESSANTSLIBS0008E"), id="no-window"),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(0).fit(np.ones((2, 2))),
            ValueError,
            re.escape("lookback_window=0 must be >= 1"),
            id="empty-window",
        ),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(2).transform(np.ones((2, 2))),
            NotFittedError,
            "not fitted",
            id="transform-before-fit",
        ),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(2).fit(np.ones((2, 2))).transform(np.ones((2, 4))),
            ValueError,
            "X holds 2 series blocks but the transformer was fitted for 1",
            id="more-blocks",
        ),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(2).inverse_transform(np.ones(2)),
            ValueError,
            _message("TESSANTSLIBS0009E"),
            id="inverse-before-fit",
        ),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(2).fit(np.ones((2, 2))).inverse_transform(None),
            ValueError,
            _message("TESSANTSLIBS0010E"),
            id="inverse-of-none",
        ),
        pytest.param(
            lambda: StandardRowMeanCenterMTS(2).fit(np.ones((2, 2))).inverse_transform(np.ones((2, 1))),
            NotFittedError,
            "not fitted",
            id="inverse-before-transform",
        ),
    ],
)
def test_block_centring_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize(
    "make, X",
    [
        pytest.param(lambda: StandardRowMeanCenterMTS(3), np.arange(12.0).reshape(2, 6), id="series-blocks"),
        pytest.param(lambda: WindowStandardRowMeanCenterMTS(3), np.arange(12.0).reshape(6, 2), id="windowed"),
    ],
)
def test_scikit_learn_sees_the_fitted_state(make, X):
    centring = make()
    with pytest.raises(NotFittedError):
        check_is_fitted(centring)
    check_is_fitted(centring.fit(X))
