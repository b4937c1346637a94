import re

import numpy as np
import pandas as pd
import pytest
import scipy.sparse
from sklearn.base import clone
from sklearn.exceptions import NotFittedError

from tessan_ts_libs.ombrel.transformers.feature_engineering.base import DataTransformer, TargetTransformer
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    DifferenceFlatten,
    DifferenceNormalizedFlatten,
    Flatten,
    LocalizedFlatten,
    NormalizedFlatten,
    RandomTimeSeriesFeatures,
    RandomTimeTensorTransformer,
    TimeTensorTransformer,
    customTimeSeriesFeatures,
)
from tessan_ts_libs.utils.messages.messages import Messages
from tests.ombrel.transformers.preprocessing._feature_families import FEATURE_FAMILIES


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


def _loop_windows(X, features, targets, lookback, horizon):
    """Window pairs cut with plain loops, the reference for the vectorised cutting."""
    windows, target_rows = [], []
    for i in range(lookback, X.shape[0] - horizon + 1):
        windows.append(X[i - lookback : i][:, features])
        if horizon > 1:
            target_rows.append(X[i : i + horizon][:, targets])
        else:
            target_rows.append(X[i + horizon - 1][targets])
    return np.array(windows), np.array(target_rows)


@pytest.fixture
def table():
    return np.arange(40, dtype=float).reshape(10, 4) ** 1.5


@pytest.mark.parametrize(
    "features, targets, lookback, horizon",
    [
        ([0], [0], 3, 2),
        ([2, 0], [1, 3], 3, 1),
        ([1, 2, 3], [0, 2], 4, 3),
        ([0], [1], 5, 0),
        ([3], [3], 7, 3),
    ],
)
def test_transform_cuts_the_windows_of_a_loop(table, features, targets, lookback, horizon):
    t = TimeTensorTransformer(features, targets, lookback, horizon).fit(table)
    windows, target_rows = t.transform(table)
    expected_windows, expected_targets = _loop_windows(table, features, targets, lookback, horizon)
    np.testing.assert_array_equal(windows, expected_windows)
    np.testing.assert_array_equal(target_rows, expected_targets)
    assert windows.shape[0] == 10 - lookback - horizon + 1
    before = table.copy()
    windows[...] = -1  # the windows are writable copies: the table stays as it was
    np.testing.assert_array_equal(table, before)


def test_transform_of_the_documented_example():
    X = np.arange(10).reshape(-1, 1)
    windows, targets = TimeTensorTransformer([0], [0], 3, 2).fit(X).transform(X)
    assert windows.shape == (6, 3, 1) and targets.shape == (6, 2, 1)
    np.testing.assert_array_equal(windows[-1].ravel(), [5, 6, 7])
    np.testing.assert_array_equal(targets[-1].ravel(), [8, 9])
    assert windows.dtype == X.dtype


def test_frames_and_sparse_tables_give_the_array_result(table):
    t = TimeTensorTransformer([1, 0], [2], 3, 2).fit(table)
    expected = t.transform(table)
    frame = pd.DataFrame(table, columns=list("wxyz"))
    for other in (frame, scipy.sparse.csr_matrix(table)):
        for got, want in zip(t.transform(other), expected):
            np.testing.assert_array_equal(got, want)


def test_unwindowed_mode_returns_the_flat_feature_rows_and_a_copy(table):
    flat, copy = TimeTensorTransformer([2, 0], [1], -1).fit(table).transform(table)
    np.testing.assert_array_equal(flat, table[:, [2, 0]].ravel())
    np.testing.assert_array_equal(copy, flat)
    assert not np.shares_memory(flat, copy)


@pytest.mark.parametrize(
    "change, error, message",
    [
        (dict(feature_col_index=None), Exception, _message("TESSANTSLIBS0027E")),
        (dict(target_col_index=None), Exception, _message("TESSANTSLIBS0028E")),
        (dict(lookback_win=8, pred_win=3), Exception, _message("TESSANTSLIBS0029E", "8", "3", "10")),
        (dict(lookback_win=0), Exception, _message("TESSANTSLIBS0033E", "0")),
        (dict(lookback_win=-0.5), Exception, _message("TESSANTSLIBS0033E", "-0.5")),
        (dict(pred_win=-1), ValueError, "pred_win=-1 must be >= 0"),
        (dict(pred_win=1.5), TypeError, "pred_win must be an integer, got 1.5"),
    ],
)
def test_transform_refusals(table, change, error, message):
    t = TimeTensorTransformer([0], [1], 3, 1).fit(table)
    for name, value in change.items():
        setattr(t, name, value)
    with pytest.raises(error, match=message):
        t.transform(table)


# Each transformer of the module over the feature columns given, windows of 5 rows.
_OVER_COLUMNS = [
    lambda f: TimeTensorTransformer(f, [0], 5, 1),
    lambda f: Flatten(f, [0], 5, 1),
    lambda f: NormalizedFlatten(f, f, 5, 1),
    lambda f: DifferenceFlatten(f, f, 5, 1),
    lambda f: DifferenceNormalizedFlatten(f, f, 5, 1),
    lambda f: LocalizedFlatten(f, f, 5, 1),
    *[lambda f, cls=cls: cls(f, [0], 5, 1, n_jobs=1) for cls in FEATURE_FAMILIES],
    lambda f: customTimeSeriesFeatures(f, [0], ["mean_change"], ["mean"], 5, 1, n_jobs=1),
    lambda f: RandomTimeTensorTransformer(f, [0], 5, 1, random_state=0),
    lambda f: RandomTimeSeriesFeatures(f, [0], 5, 1, random_state=0, n_jobs=1),
]


@pytest.mark.parametrize("make", _OVER_COLUMNS, ids=lambda make: type(make([0])).__name__)
def test_every_transformer_refuses_an_empty_feature_column_list(table, make):
    message = re.escape("feature_col_index=[] is empty")
    with pytest.raises(ValueError, match=message):
        make([]).fit(table)
    # emptied after a fit: the batch kernel divided by the number of columns
    fitted = make([0]).fit(table)
    fitted.feature_col_index = []
    with pytest.raises(ValueError, match=message):
        fitted.transform(table)


def test_row_check_comes_before_the_fitted_check_and_columns_are_checked(table):
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0029E", "9", "2", "10")):
        TimeTensorTransformer([0], [0], 9, 2).transform(table)
    with pytest.raises(NotFittedError):
        TimeTensorTransformer([0], [0], 3, 2).transform(table)
    t = TimeTensorTransformer([0], [0], 3).fit(table)
    with pytest.raises(ValueError, match=_message("TESSANTSLIBS0032E")):
        t.transform(np.hstack([table, table[:, :1]]))
    with pytest.raises(ValueError, match="Input contains NaN"):
        t.transform(np.where(table > 30, np.nan, table))


def test_parameter_protocol_and_fit_transform(table):
    t = Flatten([0, 1], [2], 3, 2)
    assert isinstance(t, DataTransformer) and not isinstance(t, TargetTransformer)
    assert t.get_params() == dict(feature_col_index=[0, 1], target_col_index=[2], lookback_win=3, pred_win=2)
    copy = clone(t).set_params(lookback_win=4)
    assert copy.lookback_win == 4 and t.lookback_win == 3
    assert t.fit(table) is t
    for got, want in zip(Flatten([0, 1], [2], 3, 2).fit_transform(table), t.transform(table)):
        np.testing.assert_array_equal(got, want)


@pytest.mark.parametrize(
    "features, targets, lookback, horizon, target_shape",
    [
        ([0], [0], 3, 1, (4, 1)),
        ([0, 1], [2, 3], 2, 1, (7, 2)),
        ([0, 1, 2], [1], 4, 3, (4, 3)),
        ([0, 1, 2], [3, 1], 4, 2, (5, 4)),
    ],
)
def test_flatten_rows_follow_time_then_feature(table, features, targets, lookback, horizon, target_shape):
    t = Flatten(features, targets, lookback, horizon).fit(table)
    flat, flat_targets = t.transform(table)
    windows, target_rows = _loop_windows(table, features, targets, lookback, horizon)
    n = windows.shape[0]
    for k in range(n):
        for s in range(lookback):
            for c in range(len(features)):
                assert flat[k, s * len(features) + c] == windows[k, s, c]
    assert flat_targets.shape == (n, target_shape[1])
    np.testing.assert_array_equal(flat_targets, target_rows.reshape(n, -1))
    assert t._output_data_dim == (None, lookback * len(features))


def test_flatten_of_the_documented_example():
    X = np.arange(6).reshape(-1, 1)
    flat, targets = Flatten([0], [0], 3, 1).fit(X).transform(X)
    np.testing.assert_array_equal(flat, [[0, 1, 2], [1, 2, 3], [2, 3, 4]])
    np.testing.assert_array_equal(targets, [[3], [4], [5]])


A = [1.0, 2, 4, 7, 11]
B = [10.0, 20, 30, 50, 80]


@pytest.mark.parametrize(
    "cls, columns, lookback, horizon, x_out, y_out, state",
    [
        pytest.param(
            NormalizedFlatten,
            [[2, 6, 4, 4, 10]],
            2,
            1,
            [[-1, 1], [1, -1], [0, 0]],
            [[0], [-1], [6]],
            dict(_x_mean=[[4], [5], [4]], _x_std=[[2], [1], [1]]),
            id="normalized",
        ),
        pytest.param(
            NormalizedFlatten,
            [[1, 3, 5, 7, 9], [10, 10, 10, 20, 40]],
            2,
            2,
            [[-1, 1], [0, 0], [-1, 1], [0, 0]],
            [[3, 5], [0, 10], [3, 5], [10, 30]],
            dict(_x_mean=[[2], [10], [4], [10]], _x_std=[[1], [1], [1], [1]]),
            id="normalized-two-columns",
        ),
        pytest.param(
            DifferenceFlatten,
            [[1, 2, 4, 7, 11, 16]],
            3,
            1,
            [[1, 2], [2, 3], [3, 4]],
            [[3], [4], [5]],
            dict(_x_last=[[4], [7], [11]]),
            id="difference",
        ),
        pytest.param(
            DifferenceFlatten,
            [A, B],
            2,
            2,
            [[1], [10], [2], [10]],
            [[2, 5], [10, 30], [3, 7], [20, 50]],
            dict(_x_last=[[2], [20], [4], [30]]),
            id="difference-two-columns",
        ),
        pytest.param(
            DifferenceNormalizedFlatten,
            [[1, 2, 4, 7, 11, 16]],
            3,
            1,
            [[-1, 1], [-1, 1], [-1, 1]],
            [[3], [3], [3]],
            dict(_x_mean=[[1.5], [2.5], [3.5]], _x_std=[[0.5], [0.5], [0.5]], _x_last=[[4], [7], [11]]),
            id="difference-normalized",
        ),
        pytest.param(
            LocalizedFlatten,
            [[1, 2, 4, 7, 11, 16]],
            3,
            1,
            [[1, 2, 4], [2, 4, 7], [4, 7, 11]],
            [[7], [11], [16]],
            {},
            id="localized",
        ),
        pytest.param(
            LocalizedFlatten,
            [A, B],
            2,
            2,
            [[1, 2], [10, 20], [2, 4], [20, 30]],
            [[4, 7], [30, 50], [7, 11], [50, 80]],
            {},
            id="localized-two-columns",
        ),
        pytest.param(
            LocalizedFlatten,
            [A, B],
            2,
            1,
            [[1, 2], [10, 20], [2, 4], [20, 30], [4, 7], [30, 50]],
            [[4], [30], [7], [50], [11], [80]],
            {},
            id="localized-one-step",
        ),
    ],
)
def test_row_per_column_transformers_documented_examples(cls, columns, lookback, horizon, x_out, y_out, state):
    X = np.array(columns).T
    idx = list(range(X.shape[1]))
    t = cls(idx, idx, lookback, horizon).fit(X)
    got_x, got_y = t.transform(X)
    np.testing.assert_allclose(got_x, x_out, rtol=0, atol=1e-12)
    np.testing.assert_allclose(got_y, y_out, rtol=0, atol=1e-12)
    for name, value in state.items():
        np.testing.assert_allclose(getattr(t, name), value, rtol=0, atol=1e-12)
    assert isinstance(t, TargetTransformer)
    # the inverse of the targets gives back the target levels, in the same rows
    levels = _loop_windows(X, idx, idx, lookback, horizon)[1]
    if horizon == 1:
        levels = levels.reshape(-1, 1)
    else:
        levels = levels.transpose(0, 2, 1).reshape(-1, horizon)
    np.testing.assert_allclose(t.inverse_transform(np.ravel(got_y)), levels, rtol=1e-12)


@pytest.mark.parametrize(
    "cls, column, last_target, tolerance",
    [
        pytest.param(NormalizedFlatten, [0.1] * 7 + [0.4], 0.3, 1e-12, id="flat-levels"),
        pytest.param(DifferenceNormalizedFlatten, [0.1 * k for k in range(8)], 0.0, 1e-12, id="flat-steps"),
        # differences of about 0.1 carry the rounding of the level 1e6, about 1e-10
        pytest.param(
            DifferenceNormalizedFlatten, [1e6 + 0.1 * k for k in range(8)], 0.0, 1e-9, id="flat-steps-high-level"
        ),
    ],
)
def test_spread_of_rounding_noise_scales_by_one(cls, column, last_target, tolerance):
    # the spread of these windows is not zero only because of rounding
    X = np.array([column]).T
    t = cls([0], [0], 3, 1).fit(X)
    x_out, y_out = t.transform(X)
    np.testing.assert_array_equal(t._x_std, 1.0)
    assert np.abs(x_out).max() < tolerance
    assert y_out[-1, 0] == pytest.approx(last_target, abs=tolerance)


_STEPS = np.array([0.0, 1, 0, 2, 1, 3, 1, 0, 2, 2, 4, 1])


@pytest.mark.parametrize("cls", [NormalizedFlatten, DifferenceNormalizedFlatten])
@pytest.mark.parametrize(
    "level, scale",
    [(1e9, 1e-4), (-1e9, 1e-4), (1e6, 1.0), (0.0, 1e-20), (0.0, 1e-300), (5e300, 1e290), (0.0, 1e100)],
)
def test_scaled_rows_do_not_change_with_a_level_or_a_scale(cls, level, scale):
    # steps well above the rounding of the level are variation, not a constant window
    t = cls([0], [0], 3, 1).fit(_STEPS.reshape(-1, 1))
    x_ref, y_ref = t.transform(_STEPS.reshape(-1, 1))
    std_ref = t._x_std.copy()
    column = (level + scale * _STEPS).reshape(-1, 1)
    x_out, y_out = t.transform(column)
    tolerance = 64 * np.finfo(float).eps * (abs(level) / scale + 10)
    np.testing.assert_allclose(t._x_std / scale, std_ref, rtol=tolerance)
    np.testing.assert_allclose(x_out, x_ref, atol=tolerance)
    np.testing.assert_allclose(y_out, y_ref, atol=tolerance)


def test_normalized_inverse_uses_the_most_recent_transform():
    X1 = np.array([[2.0, 6, 4, 4, 10]]).T
    X2 = X1 * 3 + 1
    t = NormalizedFlatten([0], [0], 2, 1).fit(X1)
    t.transform(X1)
    _, y2 = t.transform(X2)
    np.testing.assert_allclose(t.inverse_transform(y2), X2[2:], rtol=1e-12)


def test_integer_tables_keep_integer_rows_unless_scaled():
    X = np.array([[1, 2, 4, 7, 11, 16]]).T
    assert LocalizedFlatten([0], [0], 3, 1).fit(X).transform(X)[0].dtype.kind == "i"
    assert DifferenceFlatten([0], [0], 3, 1).fit(X).transform(X)[1].dtype.kind == "i"
    assert NormalizedFlatten([0], [0], 3, 1).fit(X).transform(X)[0].dtype.kind == "f"


@pytest.mark.parametrize("cls", [DifferenceFlatten, DifferenceNormalizedFlatten])
def test_kept_last_values_do_not_hold_on_to_the_windows(table, cls):
    t = cls([0, 1], [0, 1], 6, 1).fit(table)
    t.transform(table)
    assert t._x_last.flags.owndata and t._x_last.shape == (2 * 4, 1)


def test_difference_flatten_with_one_row_windows_keeps_targets():
    X = np.array([[1, 2, 4, 7]]).T
    t = DifferenceFlatten([0], [0], 1, 1).fit(X)
    x_out, y_out = t.transform(X)
    assert x_out.shape == (3, 0)
    np.testing.assert_array_equal(y_out, [[1], [2], [3]])


@pytest.mark.parametrize("lookback", [1, -1])
def test_difference_normalized_refuses_lookbacks_that_leave_nothing_to_scale(lookback):
    X = np.arange(8.0).reshape(-1, 1)
    t = DifferenceNormalizedFlatten([0], [0], lookback, 1).fit(X)
    with pytest.raises(ValueError, match=f"lookback_win={lookback} must be >= 2"):
        t.transform(X)
    assert not hasattr(t, "_x_mean")


def test_difference_normalized_refuses_a_fractional_lookback_by_name():
    X = np.arange(8.0).reshape(-1, 1)
    t = DifferenceNormalizedFlatten([0], [0], 3, 1).fit(X)
    t.lookback_win = 2.5
    with pytest.raises(TypeError, match="lookback_win must be an integer, got 2.5"):
        t.transform(X)


@pytest.mark.parametrize("cls", [NormalizedFlatten, DifferenceFlatten, DifferenceNormalizedFlatten, LocalizedFlatten])
@pytest.mark.parametrize("features, targets", [([0, 1], [1, 0]), ([0, 1], [0]), ([0, 1], [0, 2])])
def test_row_per_column_transformers_refuse_other_target_columns(cls, features, targets):
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0035E")):
        cls(features, targets, 2, 1)


@pytest.mark.parametrize(
    "cls", [Flatten, NormalizedFlatten, DifferenceFlatten, DifferenceNormalizedFlatten, LocalizedFlatten]
)
@pytest.mark.parametrize(
    "pred_win, error, message",
    [
        pytest.param(0, ValueError, "pred_win=0 must be >= 1", id="zero"),
        pytest.param(1.0, TypeError, "pred_win must be an integer, got 1.0", id="float"),
    ],
)
def test_flat_rows_need_a_horizon_of_at_least_one(table, cls, pred_win, error, message):
    with pytest.raises(error, match=re.escape(message)):
        cls([0, 1], [0, 1], 3, pred_win).fit_transform(table)


@pytest.mark.parametrize("cls", [NormalizedFlatten, DifferenceFlatten, LocalizedFlatten])
def test_row_per_column_transformers_need_windows(cls):
    X = np.arange(8.0).reshape(-1, 1)
    with pytest.raises(IndexError, match="lookback_win=-1"):
        cls([0], [0], -1, 1).fit(X).transform(X)


def test_inverse_before_transform_fails():
    with pytest.raises(AttributeError):
        NormalizedFlatten([0], [0], 2, 1).inverse_transform(np.zeros(3))


@pytest.mark.parametrize(
    "targets, horizon, target_shape",
    [
        ([0], 1, (20, 1)),
        ([0, 1], 1, (10, 2)),
        ([0, 1], 2, (5, 4)),
    ],
)
def test_flatten_of_unwindowed_values(table, targets, horizon, target_shape):
    flat, flat_targets = Flatten([3, 1], targets, -1, horizon).fit(table).transform(table)
    np.testing.assert_array_equal(flat, table[:, [3, 1]].reshape(-1, 1))
    assert flat_targets.shape == target_shape
    np.testing.assert_array_equal(flat_targets.ravel(), flat.ravel())


def test_difference_normalized_flatten_is_a_difference_flatten():
    t = DifferenceNormalizedFlatten([2], [2], 3, 1)
    assert isinstance(t, DifferenceFlatten) and isinstance(t, TargetTransformer)
    assert isinstance(t, TimeTensorTransformer)
    assert clone(t).get_params() == t.get_params()
