import re
import warnings

import numpy as np
import pytest
from sklearn.metrics import mean_absolute_error, mean_squared_error, r2_score

from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.utils.score import compute_prediction_accuracy, prepare_ground_truth
from tests._isolated import run_python

ONE_TRUTH = np.arange(1.0, 7.0).reshape(-1, 1)
ONE_STACK = np.array([1.1, 2.1, 3.1, 2.2, 3.2, 4.2, 3.3, 4.3, 5.3, 4.4, 5.4, 6.4]).reshape(-1, 1)


def _padded_reference(column, ph):
    """The averaged forecasts by definition: column means of the NaN-padded forecast table."""
    rows = column.reshape(-1, ph)
    k = len(rows)
    table = np.full((k, k - 1 + ph), np.nan)
    for i, row in enumerate(rows):
        table[i, i : i + ph] = row
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)  # rows with no forecast value
        return np.nanmean(table, axis=0)


def _sklearn_metrics(truth, pred):
    keep = ~(np.isnan(truth) | np.isnan(pred))
    truth, pred = truth[keep], pred[keep]
    return mean_absolute_error(truth, pred), mean_squared_error(truth, pred), r2_score(truth, pred)


def _rolling_stack(y, ph, rng, nan_share=0.0):
    n = len(y)
    stack = np.concatenate([y[k : k + ph] + rng.normal(scale=0.3, size=(ph, y.shape[1])) for k in range(n - ph + 1)])
    stack[rng.random(stack.shape) < nan_share] = np.nan
    return stack


def test_one_series_average_worked_example():
    mae, mse, r2, smape, avg, mts = compute_prediction_accuracy(ONE_TRUTH, ONE_STACK, 3)
    np.testing.assert_allclose(avg, [[1.1], [2.15], [3.2], [4.3], [5.35], [6.4]], rtol=1e-12)
    assert avg.shape == (6, 1) and mts == {}
    assert all(np.isscalar(value) for value in (mae, mse, r2, smape))
    assert (mae, mse, r2) == pytest.approx(_sklearn_metrics(ONE_TRUTH.ravel(), avg.ravel()), rel=1e-12)


def test_two_series_average_worked_example():
    y = np.array([[1, 10], [2, 20], [3, 30], [4, 40]], dtype=float)
    stack = np.array([[1.1, 10.1], [2.2, 20.2], [3.1, 30.1], [2.1, 20.1], [3.1, 30.1], [4.0, 40.0]])
    mae, mse, r2, smape, avg, mts = compute_prediction_accuracy(y, stack, 3)
    np.testing.assert_allclose(avg, [[1.1, 10.1], [2.15, 20.15], [3.1, 30.1], [4.0, 40.0]], rtol=1e-12)
    assert list(mts) == ["maes", "mses", "r2s", "smapes", "y_truth", "y_pred", "prediction_horizon", "stepsize"]
    assert mts["maes"] is mae and mts["smapes"] is smape and mts["y_pred"] is avg
    assert mts["y_truth"] is y
    assert (mts["prediction_horizon"], mts["stepsize"]) == (3, 1)
    assert len(mae) == len(mse) == len(r2) == len(smape) == 2
    assert mae[1] == pytest.approx(mean_absolute_error(y[:, 1], avg[:, 1]), rel=1e-12)


def test_one_series_original_mode_pairs_every_forecast_with_its_row():
    mae, mse, r2, smape, raw, mts = compute_prediction_accuracy(ONE_TRUTH, ONE_STACK, 3, ppy="original")
    truths = np.array([1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6], dtype=float)
    assert (mae, mse, r2) == pytest.approx(_sklearn_metrics(truths, ONE_STACK.ravel()), rel=1e-12)
    np.testing.assert_array_equal(raw, ONE_STACK)
    assert mts == {}


@pytest.mark.parametrize("ppy", ["average", "original"])
@pytest.mark.parametrize(
    "n, ph, n_series, nan_share",
    [
        pytest.param(30, 5, 1, 0.0, id="one-series"),
        pytest.param(25, 4, 3, 0.1, id="three-series-with-gaps"),
        pytest.param(12, 12, 2, 0.0, id="single-forecast"),
        pytest.param(40, 1, 2, 0.05, id="horizon-one"),
    ],
)
def test_matches_the_padded_table_definition(ppy, n, ph, n_series, nan_share):
    rng = np.random.default_rng(n * 7 + ph)
    y = rng.normal(size=(n, n_series)).cumsum(axis=0)
    stack = _rolling_stack(y, ph, rng, nan_share)
    mae, mse, r2, _, out, _ = compute_prediction_accuracy(y, stack, ph, ppy=ppy)
    mae, mse, r2 = np.atleast_1d(mae), np.atleast_1d(mse), np.atleast_1d(r2)
    for i in range(n_series):
        if ppy == "average":
            expected = _padded_reference(stack[:, i], ph)
            truth = y[:, i]
        else:
            expected = stack[:, i]
            truth = np.concatenate([y[k : k + ph, i] for k in range(n - ph + 1)])
        np.testing.assert_allclose(out.reshape(len(expected), -1)[:, i], expected, rtol=1e-12)
        assert (mae[i], mse[i], r2[i]) == pytest.approx(_sklearn_metrics(truth, expected), rel=1e-10)


def test_horizon_beyond_the_hold_out_is_clamped():
    y = np.column_stack([ONE_TRUTH.ravel(), 2 * ONE_TRUTH.ravel()])
    stack = y + 0.5
    *_, avg, mts = compute_prediction_accuracy(y, stack, 10)
    np.testing.assert_array_equal(avg, stack)
    assert mts["prediction_horizon"] == 6


def test_horizon_one_keeps_the_stack():
    stack = ONE_TRUTH + 0.25
    *_, avg, _ = compute_prediction_accuracy(ONE_TRUTH, stack, 1)
    np.testing.assert_array_equal(avg, stack)


def test_missing_only_forecast_of_a_row_is_left_out():
    stack = ONE_STACK.copy()
    stack[0] = np.nan  # the only forecast of hold-out row 0
    stack[4] = np.nan  # one of the three forecasts of hold-out row 2
    mae, *_, avg, _ = compute_prediction_accuracy(ONE_TRUTH, stack, 3)
    assert np.isnan(avg[0, 0])
    assert avg[2, 0] == pytest.approx((3.1 + 3.3) / 2)
    assert mae == pytest.approx(mean_absolute_error(ONE_TRUTH[1:, 0], avg[1:, 0]))


@pytest.mark.parametrize(
    "rows, ph, expected",
    [
        pytest.param(10, 3, "\n== y_pred length 10 does not match y length (holdout) 6 and ph 3", id="ten-rows"),
        pytest.param(12, 0, "\n== y_pred length 12 does not match y length (holdout) 6 and ph 0", id="zero-horizon"),
        pytest.param(
            12, -1, "\n== y_pred length 12 does not match y length (holdout) 6 and ph -1", id="negative-horizon"
        ),
    ],
)
def test_wrong_stack_length_names_the_sizes(rows, ph, expected):
    with pytest.raises(AssertionError, match=re.escape(expected)):
        compute_prediction_accuracy(ONE_TRUTH, np.zeros((rows, 1)), ph)


def test_length_check_holds_under_optimised_python():
    script = (
        "import numpy as np\n"
        "from tessan_ts_libs.utils.score import compute_prediction_accuracy\n"
        "try:\n"
        "    compute_prediction_accuracy(np.zeros((6, 1)), np.zeros((10, 1)), 3)\n"
        "except AssertionError as err:\n"
        "    print('raised', str(err).strip())\n"
    )
    done = run_python(script, 120, flags=("-O",))
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("raised == y_pred length 10")


@pytest.mark.parametrize("ppy", ["Average", "ORIGINAL", None])
def test_unknown_mode_raises_the_catalogue_text(ppy):
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTS0072E"))):
        compute_prediction_accuracy(ONE_TRUTH, ONE_STACK, 3, ppy=ppy)


@pytest.mark.parametrize(
    "y, y_pred, ph, error, message",
    [
        pytest.param(np.zeros((6, 0)), np.zeros((12, 0)), 3, ValueError, "y has no columns", id="no-columns"),
        pytest.param(np.zeros((0, 1)), np.zeros((0, 1)), 1, ValueError, "y has no rows (shape (0, 1))", id="empty"),
        pytest.param(
            ONE_TRUTH[:, 0],
            ONE_STACK,
            3,
            ValueError,
            "y must be two-dimensional (rows, series), got shape (6,)",
            id="one-dimensional-truth",
        ),
        pytest.param(
            ONE_TRUTH,
            ONE_STACK[:, 0],
            3,
            ValueError,
            "y_pred must be two-dimensional (rows, series), got shape (12,)",
            id="one-dimensional-stack",
        ),
        pytest.param(
            ONE_TRUTH.tolist(),
            ONE_STACK,
            3,
            TypeError,
            "y must be a two-dimensional numpy array (rows, series), got list",
            id="list",
        ),
        pytest.param(
            np.zeros((4, 2)),
            np.zeros((6, 1)),
            3,
            ValueError,
            "y_pred has 1 columns but y has 2 series",
            id="stack-short-of-columns",
        ),
    ],
)
def test_bad_arguments_are_refused_with_their_names(y, y_pred, ph, error, message):
    with pytest.raises(error, match=re.escape(message)):
        compute_prediction_accuracy(y, y_pred, ph)


def test_verbose_output(capsys):
    compute_prediction_accuracy(ONE_TRUTH, ONE_STACK, 3, verbose=True)
    assert capsys.readouterr().out.splitlines() == [
        "",
        "== y.shape, y_pred.shape:  (6, 1) (12, 1)",
        "",
        "== ppy:  average",
        "",
        "== y1D.shape, y_pred1D.shape:  (6, 1) (12, 1)",
        "0 [1.1, 2.1, 3.1]",
        "1 [nan, 2.2, 3.2, 4.2]",
        "2 [nan, nan, 3.3, 4.3, 5.3]",
        "3 [nan, nan, nan, 4.4, 5.4, 6.4]",
    ]


TABLE = np.array([[1, 2], [3, 4], [5, 6], [7, 8]])


@pytest.mark.parametrize(
    "stepsize, horizon, expected",
    [
        pytest.param(1, 4, [[1, 2, 3, 4, 5, 6, 7, 8]], id="whole"),
        pytest.param(1, 3, [[1, 2, 3, 4, 5, 6], [3, 4, 5, 6, 7, 8]], id="three"),
        pytest.param(1, 2, [[1, 2, 3, 4], [3, 4, 5, 6], [5, 6, 7, 8]], id="two"),
        pytest.param(2, 2, [[1, 2, 3, 4], [5, 6, 7, 8]], id="stepsize-two"),
    ],
)
def test_prepare_ground_truth(stepsize, horizon, expected):
    np.testing.assert_array_equal(prepare_ground_truth(TABLE, stepsize, horizon), expected)


@pytest.mark.parametrize("horizon", [5, 6, 7])
def test_prepare_ground_truth_longer_than_the_table_has_no_rows(horizon):
    assert prepare_ground_truth(TABLE, 1, horizon).shape == (0, 2 * horizon)


def test_prepare_ground_truth_edges():
    np.testing.assert_array_equal(
        prepare_ground_truth(np.array([1, 2, 3, 4]), prediction_horizon=2), [1, 2, 3, 2, 3, 4]
    )
    with pytest.raises(ValueError, match="need at least one array to concatenate"):
        prepare_ground_truth(TABLE, 1, 0)
