"""Fitting ZephcastForecaster: ticks, target columns, log transform, retries and refits."""

import logging
import re

import numpy as np
import pytest

from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.zephcast import prevolan
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

TABLE = [[0, 10.0, 34], [1, 20.0, 84], [2, 30.0, 98], [3, 40.0, 89]]


def _series(rows):
    return [[float(v)] for v in range(1, rows + 1)]


def test_timestamp_column_gives_ticks_and_two_models(fake_engine):
    f = ZephcastForecaster(ts_icol_loc=[0])
    assert f.fit(TABLE, None, _reset_model=True) is f
    assert f._timestamps == [0, 1, 2, 3] and f.n_features_ == 2 and f._totalsamples == 4
    trained = [m.bulk for m in f.model]
    expected = [np.log(np.array([10.0, 20.0, 30.0, 40.0]) + 2), np.log(np.array([34.0, 84.0, 98.0, 89.0]) + 2)]
    for bulk, values in zip(trained, expected):
        assert len(bulk) == 1 and bulk[0][0] == [0, 1, 2, 3]
        np.testing.assert_allclose(bulk[0][1], values, rtol=1e-15)
    assert f.is_fitted_ is True and f.log_transformed is True


def test_without_timestamp_column_every_column_is_a_series(fake_engine):
    f = ZephcastForecaster(log_transform=False).fit(TABLE, None, _reset_model=True)
    assert f.n_features_ == 3 and [m.bulk[0][1] for m in f.model][0] == [0.0, 1.0, 2.0, 3.0]
    assert f.model[2].bulk[0] == ([0, 1, 2, 3], [34.0, 84.0, 98.0, 89.0])


def test_fractional_timestamps_truncate_toward_zero(fake_engine):
    f = ZephcastForecaster(ts_icol_loc=[1]).fit([[5.0, -1.9], [6.0, 1.9]], None, _reset_model=True)
    assert f._timestamps == [-1, 1]


@pytest.mark.parametrize(
    "ts_icol_loc, error, message",
    [
        pytest.param(
            [3], RuntimeError, re.escape(Messages.get_message("3", message_id="TESSANTSLIBS0005E")), id="past-the-end"
        ),
        pytest.param(
            [-1], RuntimeError, re.escape(Messages.get_message("-1", message_id="TESSANTSLIBS0005E")), id="negative"
        ),
        pytest.param(0, TypeError, r"ts_icol_loc=0 must be -1 or a sequence", id="plain-integer"),
        pytest.param([], IndexError, "index out of range", id="empty-list"),
    ],
)
def test_bad_timestamp_column(fake_engine, ts_icol_loc, error, message):
    with pytest.raises(error, match=message):
        ZephcastForecaster(ts_icol_loc=ts_icol_loc).fit(TABLE, None, _reset_model=True)
    assert fake_engine.calls == []


@pytest.mark.parametrize("tick, error", [(np.nan, ValueError), (np.inf, OverflowError), (-np.inf, OverflowError)])
def test_non_finite_timestamp_fails_its_conversion(fake_engine, tick, error):
    with pytest.raises(error, match="convert"):
        ZephcastForecaster(ts_icol_loc=[0]).fit([[0, 1.0], [tick, 2.0]], None, _reset_model=True)
    assert fake_engine.calls == []


@pytest.mark.parametrize(
    "ts_icol_loc, indices, n_features, first_values",
    [
        pytest.param(-1, [2, 0], 2, [0.0, 1.0, 2.0, 3.0], id="list-sorted"),
        pytest.param([0], [0, 1], 2, [0.0, 1.0, 2.0, 3.0], id="timestamp-column-named"),
        pytest.param([0], (2,), 1, [34.0, 84.0, 98.0, 89.0], id="tuple"),
        pytest.param(-1, [1.0], 1, [10.0, 20.0, 30.0, 40.0], id="whole-float"),
    ],
)
def test_target_column_indices(fake_engine, ts_icol_loc, indices, n_features, first_values):
    f = ZephcastForecaster(ts_icol_loc=ts_icol_loc, target_column_indices=indices, log_transform=False)
    f.fit(TABLE, None, _reset_model=True)
    assert f.n_features_ == n_features == len(f.model)
    assert f.model[0].bulk[0][1] == first_values


@pytest.mark.parametrize(
    "table, indices, message",
    [
        pytest.param(
            [[1.0, 2.0]] * 4,
            [5],
            "target_column_indices=[5] names 5, which is not a column of X " "(X has 2 columns)",
            id="outside",
        ),
        pytest.param(TABLE, [-1, 2], "names -1, which is not a column", id="negative"),
        pytest.param(TABLE, [0.5], "names 0.5, which is not a column", id="fraction"),
        pytest.param(TABLE, ["1"], "names '1', which is not a column", id="text"),
        pytest.param(TABLE, [1, 1], "target_column_indices=[1, 1] names a column twice", id="repeated"),
    ],
)
def test_target_indices_naming_no_column_are_refused_before_any_model_is_built(fake_engine, table, indices, message):
    f = ZephcastForecaster(target_column_indices=indices, log_transform=False)
    with pytest.raises(ValueError, match=re.escape(message)):
        f.fit(table, None, _reset_model=True)
    assert fake_engine.calls == [] and f.model == []


@pytest.mark.parametrize(
    "kwargs, message",
    [
        pytest.param({"min_training_data": -5}, "min_training_data=-5 must be positive", id="negative-count"),
        pytest.param(
            {"min_training_data": "10"},
            "min_training_data='10': the Holt-Winters sample count needs a number",
            id="text-count",
        ),
        pytest.param({"prediction_horizon": "3"}, "prediction_horizon must be an integer, got '3'", id="text-horizon"),
    ],
)
def test_unusable_settings_are_refused_before_any_model_is_built(fake_engine, kwargs, message):
    with pytest.raises(Exception, match=re.escape(message)):
        ZephcastForecaster(**kwargs).fit(_series(10), None, _reset_model=True)
    assert fake_engine.calls == []


def test_target_indices_without_a_length_are_a_type_error(fake_engine):
    with pytest.raises(TypeError, match="target_column_indices=5 must be -1 or a sequence"):
        ZephcastForecaster(target_column_indices=5).fit(TABLE, None, _reset_model=True)
    assert fake_engine.calls == []


@pytest.mark.parametrize(
    "value, kept",
    [
        pytest.param(-1.9, True, id="above-minus-two"),
        pytest.param(-2.0, False, id="minus-two"),
        pytest.param(-2.5, False, id="below-minus-two"),
        pytest.param(np.nan, False, id="nan"),
    ],
)
def test_log_transform_is_switched_off_for_good_by_unusable_values(fake_engine, value, kept):
    f = ZephcastForecaster()
    f.fit([[1.0, 5.0], [2.0, value], [3.0, 7.0]], None, _reset_model=True)
    assert f.log_transformed is kept and f.log_transform is True
    first = f.model[0].bulk[0][1]
    np.testing.assert_allclose(first, np.log([3.0, 4.0, 5.0]) if kept else [1.0, 2.0, 3.0], rtol=1e-15)
    f.fit([[1.0, 5.0], [2.0, 6.0], [3.0, 7.0]], None, _reset_model=True)
    assert f.log_transformed is kept


@pytest.mark.parametrize(
    "algorithm, rows, ready_at, trials",
    [
        pytest.param("arima", 100, 50, [100, 75, 50], id="arima-third-trial"),
        pytest.param("ARIMA", 100, None, [100, 75, 50, 25, -1], id="arima-never"),
        pytest.param("arma", 100, 100, [100], id="arma-first-trial"),
        pytest.param("arima", 50, None, [], id="arima-short-no-retry"),
    ],
)
def test_arima_and_arma_retry_smaller_minimum_sizes(fake_engine, monkeypatch, algorithm, rows, ready_at, trials):
    sizes = []
    monkeypatch.setattr(
        fake_engine.model_class,
        "ready",
        staticmethod(lambda m: ready_at is not None and m.kwargs.get("min_training_data", -1) <= ready_at),
    )
    real_size = ZephcastUtils.get_arima_init_size
    monkeypatch.setattr(
        ZephcastUtils, "get_arima_init_size", lambda trial, n: sizes.append(real_size(trial, n)) or sizes[-1]
    )
    f = ZephcastForecaster(algorithm=algorithm, log_transform=False).fit(_series(rows), None, _reset_model=True)
    assert sizes == trials
    built = [kwargs.get("min_training_data") for _, kwargs in fake_engine.calls]
    assert built == [rows - 1] + trials
    trained = [m for m in f.model if m.bulk]
    assert len(f.model) == 1 and len(trained) == 1
    assert hasattr(f, "is_fitted_") is (ready_at is not None)
    if trials:
        assert f.all_args["min_training_data"] == trials[-1]


@pytest.mark.parametrize("algorithm", ["bats", "autoforecaster"])
def test_seasonal_sizes_are_derived_per_column(fake_engine, monkeypatch, algorithm):
    seen = []

    def init_samples(X, zc_context=None, init_perc=0.25, upper_limit=300, lower_limit=10):
        seen.append((X, upper_limit, lower_limit))
        return 16, 8, 40 + len(seen), -1

    monkeypatch.setattr(ZephcastUtils, "get_init_samples", init_samples)
    f = ZephcastForecaster(algorithm=algorithm, log_transform=True)
    f.fit([[float(v), float(v + 5)] for v in range(1, 101)], None, _reset_model=True)
    assert seen[0] == ([float(v) for v in range(1, 101)], 200, 8) and len(seen) == 2
    assert {
        key: f.all_args[key]
        for key in (
            "samples_per_season",
            "initial_training_seasons",
            "error_history_length",
            "error_horizon_length",
            "min_training_data",
            "training_sample_size",
        )
    } == {
        "samples_per_season": 8,
        "initial_training_seasons": 12,
        "error_history_length": 2,
        "error_horizon_length": 2,
        "min_training_data": 42,
        "training_sample_size": 42,
    }
    first, second = [kwargs for _, kwargs in fake_engine.calls]
    size_key = "training_sample_size" if algorithm == "bats" else "min_training_data"
    assert (first[size_key], second[size_key]) == (41, 42)


def test_derived_error_settings_replace_given_ones_unless_switched_off(fake_engine):
    f = ZephcastForecaster(error_history_length=5, log_transform=False)
    f.fit(_series(20), None, _reset_model=True)
    assert fake_engine.calls[-1][1]["error_history_length"] == 2
    g = ZephcastForecaster(error_history_length=5, log_transform=False)
    g.compute_periodicity = False
    g.fit(_series(20), None, _reset_model=True)
    assert fake_engine.calls[-1][1]["error_history_length"] == 5 and "error_horizon_length" not in g.all_args


def test_only_a_timestamp_column_fits_no_model(fake_engine):
    f = ZephcastForecaster(ts_icol_loc=[0]).fit([[0], [1], [2]], None, _reset_model=True)
    assert f.model == [] and f.n_features_ == 0 and f.is_fitted_ is True


def test_uninitialised_models_leave_the_forecaster_unfitted(fake_engine, monkeypatch):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    assert f.is_fitted_
    monkeypatch.setattr(fake_engine.model_class, "ready", staticmethod(lambda m: False))
    f.fit(_series(10), None, _reset_model=True)
    assert not hasattr(f, "is_fitted_") and len(f.model) == 1


def test_refit_resets_the_old_models_after_training_the_new(fake_engine):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    old = f.model[0]
    f.fit(_series(12), None, _reset_model=True)
    assert old.resets == 1 and f.model[0] is not old and f.model[0].ticks == list(range(12))


@pytest.mark.parametrize(
    "break_it, message",
    [
        pytest.param(lambda f: f.set_params(algorithm="holt"), "Unknown algorithm", id="unknown-algorithm"),
        pytest.param(lambda f: f.set_params(), "'algorithm'", id="no-algorithm"),
    ],
)
def test_failed_build_keeps_old_models_and_clears_fitted(fake_engine, break_it, message):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    old = f.model[0]
    break_it(f)
    with pytest.raises(Exception, match=message) as raised:
        f.fit(_series(10), None, _reset_model=True)
    assert type(raised.value) is Exception and raised.value.__cause__ is not None
    assert not hasattr(f, "is_fitted_") and f.model == [old] and old.resets == 0


def test_failed_training_warns_with_the_settings(fake_engine, monkeypatch, caplog):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    monkeypatch.setattr(fake_engine.model_class, "update_model", lambda self, t, v: 1 / 0)
    with caplog.at_level(logging.WARNING, logger=prevolan.__name__):
        with pytest.raises(Exception, match="division by zero") as raised:
            f.fit(_series(10), None, _reset_model=True)
    assert isinstance(raised.value.__cause__, ZeroDivisionError)
    assert str(f.all_args) in caplog.text and not hasattr(f, "is_fitted_")


def test_bad_table_is_refused_before_old_models_are_touched(fake_engine):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    with pytest.raises(ValueError, match="Expected 2D array, got 1D array"):
        f.fit([1.0, 2.0, 3.0], None, _reset_model=True)
    assert f.model[0].resets == 0 and not hasattr(f, "is_fitted_")


def test_first_fit_without_reset_builds_the_models(fake_engine):
    f = ZephcastForecaster(log_transform=False)
    assert f.fit(_series(10), None) is f
    assert f.is_fitted_ and f.model[0].ticks == list(range(10))


def test_update_fit_adopts_the_fed_copies(fake_engine):
    f = ZephcastForecaster(log_transform=False).fit(_series(10), None, _reset_model=True)
    trained = f.model
    f.fit([[11.0], [12.0]], None)
    assert f.model is f.model_update_predict and f.model is not trained
    assert f.model[0].ticks == list(range(12)) and trained[0].ticks == list(range(10))
    assert f._timestamps == list(range(10)) and f.is_fitted_


def test_fit_requires_y():
    with pytest.raises(TypeError, match="fit"):
        ZephcastForecaster().fit(TABLE)


def test_sparse_table_is_fitted_as_dense(fake_engine):
    sparse = pytest.importorskip("scipy.sparse")
    f = ZephcastForecaster(log_transform=False).fit(sparse.csr_matrix(TABLE), None, _reset_model=True)
    assert f.model[1].bulk[0][1] == [10.0, 20.0, 30.0, 40.0]


def test_debug_fit_prints_the_table_before_and_after_the_check(fake_engine, capsys):
    ZephcastForecaster(debug=True).fit([[1, 2], [3, 4]], "target", _reset_model=True)
    out = capsys.readouterr().out
    head = str(ZephcastForecaster) + " fit \n X=="
    assert out == (head + "[[1, 2], [3, 4]]\nY=target\n" + head + str(np.array([[1, 2], [3, 4]])) + "\n y=target\n")
