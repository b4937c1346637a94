"""ZephcastForecaster against the real engine: forecasts, windows, copies and stored pipelines."""

import textwrap

import numpy as np
import pytest
from sklearn.base import clone

from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.score import Score
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster
from tests._isolated import run_python

ALGORITHMS = ["hw", "arima", "arma", "bats", "autoforecaster"]
# Holt-Winters is told the season; its default season of a quarter of the history is 27 here.
SETTINGS = {"hw": {"samples_per_season": 12}}
HISTORY, HOLD_OUT = 108, 24


def _clean(t):
    """A noiseless linear trend plus a period-12 season."""
    return 50 + 0.3 * t + 4 * np.sin(2 * np.pi * t / 12) + 2 * np.cos(2 * np.pi * t / 6)


@pytest.fixture(scope="module")
def noisy():
    t = np.arange(HISTORY + HOLD_OUT)
    values = _clean(t) + np.random.default_rng(1).normal(scale=0.5, size=t.size)
    return values[:HISTORY].reshape(-1, 1), values[HISTORY:].reshape(-1, 1)


def test_holt_winters_continues_a_noiseless_trend_and_season_exactly():
    t = np.arange(HISTORY + HOLD_OUT)
    f = ZephcastForecaster(samples_per_season=12, log_transform=False)
    f.fit(_clean(t[:HISTORY]).reshape(-1, 1), None, _reset_model=True)
    assert f.is_fitted_ and (f.get_last_updated(), f.get_train_size(), f.get_train_interval()) == (107, 108, 1.0)
    np.testing.assert_allclose(f.predict(prediction_horizon=HOLD_OUT).ravel(), _clean(t[HISTORY:]), atol=1e-8)


def test_ticks_of_a_timestamp_column_set_the_forecast_steps():
    # Two series observed every second tick: the forecasts land on the next even ticks.
    t = np.arange(0, 2 * (HISTORY + 6), 2)
    table = np.column_stack([t, _clean(t / 2), 2 * _clean(t / 2)])
    f = ZephcastForecaster(ts_icol_loc=[0], samples_per_season=12, log_transform=False)
    f.fit(table[:HISTORY], None, _reset_model=True)
    assert f.get_train_interval() == 2.0
    np.testing.assert_allclose(f.predict(prediction_horizon=6), table[HISTORY:, 1:], atol=1e-8)
    fed = f.predict(table[HISTORY : HISTORY + 2], prediction_horizon=4)
    np.testing.assert_allclose(fed, table[HISTORY + 2 :, 1:], atol=1e-8)


@pytest.mark.parametrize("algorithm", ALGORITHMS)
def test_sliding_window_matches_forecasts_after_each_prefix(noisy, algorithm):
    history, hold_out = noisy
    f = ZephcastForecaster(algorithm=algorithm, **SETTINGS.get(algorithm, {}))
    f.fit(history, None, _reset_model=True)
    assert f.is_fitted_ and f.log_transformed
    window = f.predict(hold_out, prediction_type="sliding_window")
    assert window.shape == (HOLD_OUT, 1)
    for i in (0, 1, 7, HOLD_OUT - 1):
        assert f.predict(hold_out[:i]).tolist() == window[i : i + 1].tolist()
    assert f.get_last_updated() == HISTORY - 1
    # Noise of sd 0.5 on values near 80 costs about 0.6 % one step ahead; a misplaced tick or
    # a wrong back-transform costs several percent.
    assert ZephcastUtils.adjusted_smape(hold_out, window) < 2.0


@pytest.mark.parametrize("algorithm", ALGORITHMS)
def test_multi_step_windows_match_forecasts_after_each_prefix(noisy, algorithm):
    history, hold_out = noisy
    f = ZephcastForecaster(algorithm=algorithm, **SETTINGS.get(algorithm, {}))
    f.fit(history, None, _reset_model=True)
    windows = f.predict(hold_out[:6], prediction_horizon=3, prediction_type="sliding_window")
    assert windows.shape == (12, 1)
    for k in range(4):
        np.testing.assert_array_equal(windows[3 * k : 3 * k + 3], f.predict(hold_out[:k], prediction_horizon=3))


def test_model_copies_are_independent_engine_models(noisy):
    history, _ = noisy
    f = ZephcastForecaster(samples_per_season=12).fit(np.hstack([history, 2 * history]), None, _reset_model=True)
    copies = f.get_models_copy()
    assert [type(c) for c in copies] == [Vosterin, Vosterin]
    assert [c.forecast_at(HISTORY) for c in copies] == [m.forecast_at(HISTORY) for m in f.model]
    copies[0].update_model(HISTORY, 100.0)
    assert copies[0].last_time_updated == HISTORY and f.model[0].last_time_updated == HISTORY - 1


def test_update_fit_adopts_the_fed_engine_models(noisy):
    history, hold_out = noisy
    f = ZephcastForecaster(algorithm="bats").fit(history, None, _reset_model=True)
    expected = f.predict(hold_out[:5], prediction_horizon=2)
    f.fit(hold_out[:5], None)
    assert f.get_last_updated() == HISTORY + 4
    assert f.predict(prediction_horizon=2).tolist() == expected.tolist()


def test_two_timestamps_inside_one_tick_reach_the_engine_once(noisy):
    # The engine refuses a tick that is not after the last one it accepted: 108.9 is skipped.
    history, _ = noisy
    table = np.column_stack([np.arange(HISTORY), history])
    f = ZephcastForecaster(ts_icol_loc=[0], samples_per_season=12).fit(table, None, _reset_model=True)
    np.testing.assert_array_equal(
        f.predict([[108.7, 80.0], [108.9, 81.0]], prediction_horizon=3),
        f.predict([[108.2, 80.0]], prediction_horizon=3),
    )


@pytest.mark.parametrize(
    "algorithm, table",
    [
        pytest.param("hw", np.full((20, 1), np.nan), id="all-missing"),
        pytest.param("arima", np.full((20, 1), 5.0), id="constant"),
        pytest.param("bats", np.array([[1.0], [2.0], [3.0]]), id="three-rows"),
    ],
)
def test_predict_after_a_fit_that_initialised_no_model_says_so(algorithm, table):
    f = ZephcastForecaster(algorithm).fit(table, None, _reset_model=True)
    with pytest.raises(Exception, match="the training data did not initialise a model"):
        f.predict()


def test_clone_of_a_fitted_engine_forecaster_fits(noisy):
    history, _ = noisy
    f = ZephcastForecaster(algorithm="arima", samples_per_season=12).fit(history, None, _reset_model=True)
    copy = clone(f).fit(history, None)
    assert copy.is_fitted_ and copy.model[0] is not f.model[0]


def test_saved_pipelines_forecast_the_same_in_a_new_process(noisy, tmp_path):
    history, hold_out = noisy
    np.save(tmp_path / "hold_out.npy", hold_out)
    expected = []
    for algorithm in ALGORITHMS:
        pipe = TessanTSPipeline([("zephcast", ZephcastForecaster(algorithm=algorithm, prediction_horizon=3))])
        pipe.fit(history, history)
        assert Score.save(pipe, str(tmp_path / f"{algorithm}.pkl.gz"))
        expected.append(
            np.concatenate([pipe.predict().ravel(), pipe.predict(hold_out, prediction_type="sliding_window").ravel()])
        )
    script = textwrap.dedent(f"""
        import numpy as np
        from tessan_ts_libs.utils.score import Score
        hold_out = np.load({str(tmp_path / 'hold_out.npy')!r})
        out = []
        for algorithm in {ALGORITHMS!r}:
            pipe = Score.load({str(tmp_path)!r} + "/" + algorithm + ".pkl.gz")
            out.append(np.concatenate([pipe.predict().ravel(),
                                       pipe.predict(hold_out, prediction_type="sliding_window").ravel()]))
        np.save({str(tmp_path / 'out.npy')!r}, np.array(out))
        print(Score.get_lookback_win(pipe), pipe.name(), pipe[-1].name())
    """)
    done = run_python(script, 300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "1 TessanTSPipeline ZephcastForecaster"
    np.testing.assert_array_equal(np.load(tmp_path / "out.npy"), np.array(expected))
