import logging
import math
import sys
import textwrap
import types

import numpy as np
import pandas as pd
import pytest
from sklearn.metrics import mean_absolute_percentage_error as sk_mape

from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils
from tests._isolated import run_python

LOGGER = "tessan_ts_libs.zephcast.kelsomar"


def test_loading_needs_pandas():
    script = textwrap.dedent("""
        import sys
        sys.modules["pandas"] = None  # as if pandas were not installed
        import numpy, sklearn.metrics, sklearn.model_selection  # these load without it
        try:
            import tessan_ts_libs.zephcast.kelsomar
        except ImportError:
            print("refused")
    """)
    done = run_python(script, 120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["refused"]


# ---------------------------------------------------------------- sample sizes


@pytest.mark.parametrize(
    "data_len, expected",
    [
        pytest.param(1000, [1000, 750, 500, 250, -1], id="1000"),
        pytest.param(10, [10, 8, 5, 3, -1], id="10-rounds-fraction-up"),
        pytest.param(500000, [300000, 225000, 150000, 75000, -1], id="capped"),
    ],
)
def test_arima_init_size_over_the_five_trials(data_len, expected):
    assert [ZephcastUtils.get_arima_init_size(t, data_len) for t in range(5)] == expected


@pytest.mark.parametrize(
    "n, lengths, expected",
    [
        pytest.param(500, None, 500, id="none-short"),
        pytest.param(5000, None, 1000, id="none-long"),
        pytest.param(5000, [], 1000, id="empty-like-none"),
        pytest.param(2000, [24], 2000, id="one-season-below-base"),
        pytest.param(5000, [24], 2200, id="one-season"),
        pytest.param(5000, [7, 24], 1000, id="two-seasons"),
        pytest.param(2500, [400, 1200], 1319, id="growth-limit"),
        pytest.param(100000, [5000], 10000, id="doubled-season"),
        pytest.param(100000, [7, 5000], 2200, id="two-seasons-ceiling"),
        pytest.param(10000000, [2000000], 300000, id="cap"),
    ],
)
def test_bats_init_samples(n, lengths, expected):
    assert ZephcastUtils.get_bats_init_samples(n, lengths) == expected


def test_bats_init_samples_sorts_the_callers_list():
    lengths = [24, 7]
    ZephcastUtils.get_bats_init_samples(5000, lengths)
    assert lengths == [7, 24]


def _context_answering(answer):
    """A stand-in context whose season selector answers ``answer`` (or raises it)."""
    calls = []

    class Selector:
        def __init__(self, *args):
            calls.append(("selector", args))

        def get_multi_season_length(self, max_num_seasons, X):
            calls.append(("seasons", max_num_seasons, X))
            if isinstance(answer, BaseException):
                raise answer
            return list(answer)

    context = types.SimpleNamespace(forecasters=types.SimpleNamespace(season_selector=Selector))
    return context, calls


@pytest.mark.parametrize(
    "count, seasons, expected",
    [
        pytest.param(1000, [12], (24, 12, 12), id="season-12"),
        pytest.param(1000, [3], (10, 5, 3), id="lower-limit"),
        pytest.param(1000, [200], (400, 200, 200), id="above-upper-limit"),
        pytest.param(1000, [], (250, 125, -1), id="no-season"),
        pytest.param(2000, [], (300, 150, -1), id="upper-limit"),
        pytest.param(20, [], (10, 5, -1), id="lower-limit-no-season"),
        pytest.param(45, [], (11, 5, -1), id="truncated-share"),
    ],
)
def test_init_samples(count, seasons, expected):
    context, _ = _context_answering(seasons)
    window, half, bats, period = ZephcastUtils.get_init_samples(list(range(count)), zc_context=context)
    assert (window, half, period) == expected
    assert bats == ZephcastUtils.get_bats_init_samples(count, list(seasons) or None)


def test_init_samples_raises_small_bats_size_to_eight():
    context, _ = _context_answering([])
    assert ZephcastUtils.get_init_samples([1.0] * 5, zc_context=context)[2] == 8
    assert ZephcastUtils.get_bats_init_samples(5, None) == 5


def test_init_samples_long_series_with_empty_season_answer_does_not_crash():
    context, _ = _context_answering([])
    assert ZephcastUtils.get_init_samples([0.0] * 3000, zc_context=context)[2] == 1000


def test_init_samples_calls_the_subclass_overrides():
    class Custom(ZephcastUtils):
        @classmethod
        def get_regular_season_periodicity(cls, X, zc_context=None, sub_season_percent_delta=0.0, max_num_seasons=2):
            return 6, [6]

        @classmethod
        def get_bats_init_samples(cls, num_data_samples, all_seasson_lens):
            return 77

    assert Custom.get_init_samples([0.0] * 100) == (12, 6, 77, 6)


def test_season_periodicity_picks_the_longest_and_returns_sorted_list():
    context, calls = _context_answering([12, 7])
    series = [1.0, 2.0, 3.0]
    assert ZephcastUtils.get_regular_season_periodicity(
        series, zc_context=context, sub_season_percent_delta=0.1, max_num_seasons=3
    ) == (12, [7, 12])
    assert calls == [("selector", (0.1,)), ("seasons", 3, series)]


@pytest.mark.parametrize(
    "answer, expected_lengths",
    [
        pytest.param([], [], id="empty-answer"),
        pytest.param(RuntimeError("engine down"), None, id="engine-error"),
    ],
)
def test_season_periodicity_failures_warn_and_answer_minus_one(answer, expected_lengths, caplog):
    context, _ = _context_answering(answer)
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        assert ZephcastUtils.get_regular_season_periodicity([1.0], zc_context=context) == (-1, expected_lengths)
    assert [r.getMessage() for r in caplog.records] == ["Cannot find seasons"]


def test_season_periodicity_without_the_package(monkeypatch, caplog):
    for name in ("tessan_ts_libs.deps.chronel", "tessan_ts_libs.deps.chronel.forecasters"):
        monkeypatch.setitem(sys.modules, name, None)  # as if neither could be imported
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        assert ZephcastUtils.get_regular_season_periodicity([1.0, 2.0]) == (-1, None)
    assert "Cannot find seasons" in caplog.text


def test_season_periodicity_without_context_asks_the_package(monkeypatch):
    import tessan_ts_libs.deps.chronel as package

    context, calls = _context_answering([12, 7])
    monkeypatch.setattr(package, "forecasters", context.forecasters)
    # only the package is imported; its forecasters attribute is what answers
    monkeypatch.setitem(sys.modules, "tessan_ts_libs.deps.chronel.forecasters", None)
    assert ZephcastUtils.get_regular_season_periodicity([1.0, 2.0]) == (12, [7, 12])
    assert calls == [("selector", (0.0,)), ("seasons", 2, [1.0, 2.0])]


def test_season_periodicity_lets_an_interrupt_through():
    context, _ = _context_answering(KeyboardInterrupt())
    with pytest.raises(KeyboardInterrupt):
        ZephcastUtils.get_regular_season_periodicity([1.0], zc_context=context)


# ---------------------------------------------------------------- metrics


def _smape_loop(y_true, y_pred):
    return 200 * sum(abs(t - p) / (abs(t) + abs(p)) for t, p in zip(y_true, y_pred)) / len(y_true)


def test_smape_matches_a_loop_on_random_data():
    rng = np.random.default_rng(0)
    y_true, y_pred = rng.normal(size=50), rng.normal(size=50)
    assert ZephcastUtils.smape(y_true, y_pred) == pytest.approx(_smape_loop(y_true, y_pred), rel=1e-12)


@pytest.mark.parametrize(
    "y_true, y_pred, expected",
    [
        pytest.param([1, 2], [1, 2], 0.0, id="exact"),
        pytest.param([1, 2], [1], 100 / 3, id="one-prediction-pairs-with-all"),
        pytest.param([[1, 2], [3, 4]], [1, 2, 3, 5], _smape_loop([1, 2, 3, 4], [1, 2, 3, 5]), id="flattened"),
    ],
)
def test_smape_values(y_true, y_pred, expected):
    assert ZephcastUtils.smape(y_true, y_pred) == pytest.approx(expected, rel=1e-12)


def test_smape_both_zero_is_nan():
    assert math.isnan(ZephcastUtils.smape([0, 1], [0, 3]))


@pytest.mark.parametrize(
    "metric, message",
    [
        ("smape", "== Error in computing smape"),
        ("mean_absolute_percentage_error", "== Error in computing mean_absolute_percentage_error"),
    ],
)
def test_percentage_errors_answer_none_for_mismatched_lengths(metric, message, caplog):
    with caplog.at_level(logging.DEBUG, logger=LOGGER):
        assert getattr(ZephcastUtils, metric)([1, 2, 3], [1, 2]) is None
    assert [r.getMessage() for r in caplog.records] == [message]
    assert caplog.records[0].levelno == logging.DEBUG


@pytest.mark.parametrize(
    "y_true, y_pred",
    [
        pytest.param([2, 4], [1, 5], id="two"),
        pytest.param(np.array([[3.0], [5.0], [8.0]]), [2.0, 6.0, 9.0], id="column-against-row"),
        pytest.param(pd.Series([1.5, -2.0, 7.0]), np.array([1.0, -1.0, 9.0]), id="series"),
    ],
)
def test_mape_matches_scikit_learn(y_true, y_pred):
    expected = 100 * sk_mape(np.ravel(y_true), np.ravel(y_pred))
    assert ZephcastUtils.mean_absolute_percentage_error(y_true, y_pred) == pytest.approx(expected, rel=1e-12)


def test_mape_is_infinite_for_zero_truth():
    assert ZephcastUtils.mean_absolute_percentage_error([0, 2], [1, 2]) == np.inf


@pytest.mark.parametrize(
    "y_true, y_pred, expected",
    [
        pytest.param([0, 1], [0, 3], 50.0, id="zero-denominator"),
        pytest.param([1, np.nan], [1, 5], 0.0, id="nan-skipped"),
        pytest.param([1, 2, 3], [1, 2, 4], 100 * (2 / 7) / 3, id="worked"),
    ],
)
def test_adjusted_smape_values(y_true, y_pred, expected):
    assert ZephcastUtils.adjusted_smape(y_true, y_pred) == pytest.approx(expected, rel=1e-12)


def test_adjusted_smape_of_empty_inputs_is_nan():
    with pytest.warns(RuntimeWarning):
        assert math.isnan(ZephcastUtils.adjusted_smape([], []))


def test_adjusted_smape_mismatched_lengths_logs_two_errors(caplog):
    with caplog.at_level(logging.ERROR, logger=LOGGER):
        assert ZephcastUtils.adjusted_smape([1, 2], [1]) is None
    assert [r.getMessage() for r in caplog.records] == [
        "adjusted_smape computation error",
        "Size of Ground Truth and Predicted Values do not match!, returning None.",
    ]


def test_adjusted_smape_lets_other_errors_through():
    with pytest.raises(TypeError):
        ZephcastUtils.adjusted_smape(["a", "b"], ["c", "d"])


def test_compute_metrics_worked_example_and_report(capsys):
    mae, mse, r2, smape = ZephcastUtils.compute_metrics([1, 2, 3], [1, 2, 4], verbose=True)
    assert (mae, mse, r2) == pytest.approx((1 / 3, 1 / 3, 0.5))
    assert smape == pytest.approx(100 * (2 / 7) / 3)
    assert capsys.readouterr().out == (
        "\n=== Evaluation metrics:\n"
        " MAE                  :       0.33\n"
        " MSE                  :       0.33\n"
        " R2                   :       0.50\n"
        " SMAPE                :       9.52\n"
    )


@pytest.mark.parametrize(
    "y_true, y_pred, expected",
    [
        pytest.param([[1, 2], [3, 4]], [1, 2, 3, 4], (0.0, 0.0, 1.0, 0.0), id="flattened-table"),
        pytest.param([1, np.nan, 3], [1, 2, np.nan], (0.0, 0.0, 1.0, 0.0), id="nan-pairs-removed"),
    ],
)
def test_compute_metrics_exact_cases(y_true, y_pred, expected):
    assert ZephcastUtils.compute_metrics(y_true, y_pred) == pytest.approx(expected)


def test_compute_metrics_overrides_r2_for_a_nearly_exact_constant_forecast():
    mae, mse, r2, smape = ZephcastUtils.compute_metrics([5.0, 5.0, 5.0], [5.0, 5.0, 5.0 + 3e-13])
    assert r2 == 1.0
    assert 0 < mae < 1e-12 and 0 < mse < 1e-24 and smape < 1e-10


@pytest.mark.parametrize(
    "y_true, y_pred, message",
    [
        pytest.param(None, [1], "== Error in computing metrics, y_pred or y_true is None", id="none-truth"),
        pytest.param([1], None, "== Error in computing metrics, y_pred or y_true is None", id="none-pred"),
        pytest.param(
            [1, 2, 3],
            [1, 2],
            "== Error in computing metrics, y_pred and y_true are not in the same dimension",
            id="lengths",
        ),
    ],
)
def test_compute_metrics_rejected_inputs_warn(y_true, y_pred, message, caplog):
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        assert ZephcastUtils.compute_metrics(y_true, y_pred) == (None, None, None, None)
    assert [r.getMessage() for r in caplog.records] == [message]


def test_compute_metrics_prints_a_failed_computation(capsys):
    assert ZephcastUtils.compute_metrics([np.nan, np.nan], [1.0, 2.0], verbose=True) == (None,) * 4
    out = capsys.readouterr().out
    assert out.startswith("== Error in computing metrics:  ")
    assert "Evaluation metrics" not in out


# ---------------------------------------------------------------- splits


def test_single_split_ignores_y_and_counts_test_points():
    X = np.arange(20.0).reshape(10, 2)
    X_train, points, y_train, y_test = ZephcastUtils.ts_train_test_split(X, np.zeros(10))
    np.testing.assert_array_equal(X_train, X[:8])
    np.testing.assert_array_equal(y_train, X[:8])
    assert y_train is not X_train
    assert points == [[8], [9]]
    np.testing.assert_array_equal(y_test, X[8:])


def test_single_split_with_timestamp_column():
    X = np.column_stack([np.arange(100.0, 110.0), np.arange(10.0) * 3])
    X_train, points, y_train, y_test = ZephcastUtils.ts_train_test_split(X, None, ts_icol_loc=[0])
    assert points == [[108.0], [109.0]]
    np.testing.assert_array_equal(y_test, [[24.0], [27.0]])
    assert X_train.shape == y_train.shape == (8, 2)


def test_single_split_keeps_a_data_frame():
    frame = pd.DataFrame({"t": range(10), "v": np.arange(10.0)})
    X_train, points, _, y_test = ZephcastUtils.ts_train_test_split(frame, frame, test_size=0.3)
    assert isinstance(X_train, pd.DataFrame) and len(X_train) == 7
    assert points == [[7], [8], [9]]
    assert isinstance(y_test, pd.DataFrame)


def test_single_split_integer_timestamp_index_is_an_error():
    with pytest.raises(TypeError):
        ZephcastUtils.ts_train_test_split(np.zeros((10, 2)), None, ts_icol_loc=0)


def test_folds_follow_time_series_split():
    X = np.arange(9.0) * 10
    train, points, train_targets, test_targets = ZephcastUtils.ts_train_test_splits(X)
    assert [t.tolist() for t in train] == [[0, 10, 20], [0, 10, 20, 30, 40, 50]]
    assert points == [[[3], [4], [5]], [[6], [7], [8]]]
    assert [t.tolist() for t in train_targets] == [t.tolist() for t in train]
    assert [t.tolist() for t in test_targets] == [[30, 40, 50], [60, 70, 80]]


def test_folds_use_a_given_y():
    X = np.arange(9.0)
    y = -np.arange(9.0)
    _, _, train_targets, test_targets = ZephcastUtils.ts_train_test_splits(X, y, n_splits=2)
    assert test_targets[1].tolist() == [-6.0, -7.0, -8.0]
    assert train_targets[0].tolist() == [0.0, -1.0, -2.0]


def test_folds_with_timestamp_column_give_nested_lists():
    X = np.column_stack([np.arange(9) + 1000, np.arange(9) * 2])
    _, points, _, test_targets = ZephcastUtils.ts_train_test_splits(X, ts_icol_loc=(0,))
    assert points[1] == [[1006], [1007], [1008]]
    assert test_targets[1] == [[12], [14], [16]]


def test_folds_debug_report(monkeypatch, capsys):
    ZephcastUtils.ts_train_test_splits(np.arange(9.0))
    assert capsys.readouterr().out == ""
    monkeypatch.setattr(ZephcastUtils, "debug", True)
    ZephcastUtils.ts_train_test_splits(np.arange(9.0))
    assert capsys.readouterr().out == ("TRAIN: [0 1 2] TEST: [3 4 5]\nTRAIN: [0 1 2 3 4 5] TEST: [6 7 8]\n")


def test_season_periodicity_through_the_engine():
    t = np.arange(600)
    series = (
        np.sin(2 * np.pi * t / 12)
        + 0.5 * np.sin(2 * np.pi * t / 50)
        + np.random.default_rng(0).normal(scale=0.1, size=600)
    ).tolist()
    assert ZephcastUtils.get_regular_season_periodicity(series) == (50, [12, 50])
    assert ZephcastUtils.get_regular_season_periodicity(series, max_num_seasons=1) == (12, [12])
    window, half, bats, period = ZephcastUtils.get_init_samples(series)
    assert (window, half, period) == (100, 50, 50)
    assert bats == ZephcastUtils.get_bats_init_samples(600, [12, 50])
