import pickle
import re

import numpy as np
import pytest
from statsmodels.tsa.arima.model import ARIMA
from statsmodels.tsa.stattools import kpss

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin
from tessan_ts_libs.deps.chronel.exceptions import EngineError


def simulate_arma(phi, theta, n, seed, mean=0.0):
    rng = np.random.default_rng(seed)
    e = rng.normal(size=n + 200)
    x = np.zeros(n + 200)
    for t in range(n + 200):
        x[t] = (
            e[t]
            + sum(p * x[t - 1 - i] for i, p in enumerate(phi) if t > i)
            + sum(q * e[t - 1 - i] for i, q in enumerate(theta) if t > i)
        )
    return x[200:] + mean


def train(model, values):
    model.update_model(list(range(len(values))), [float(v) for v in values])
    return model


def coefficients(model, name):
    text = re.search(name + r"=\[([^\]]*)\]", str(model)).group(1)
    return [float(v) for v in text.split(",")] if text else []


@pytest.mark.parametrize(
    "phi, theta, make",
    [
        ([0.6, -0.3], [], lambda: forecasters.arima(min_training_data=500, p_min=2, p_max=2, d=0, q_min=0, q_max=0)),
        ([0.7], [0.4], lambda: forecasters.arma(500, 1, 1, 1, 1)),
    ],
)
def test_coefficients_agree_with_statsmodels(phi, theta, make):
    y = simulate_arma(phi, theta, 500, seed=7, mean=3.0)
    model = train(make(), y)
    reference = ARIMA(y, order=(len(phi), 0, len(theta))).fit()
    np.testing.assert_allclose(coefficients(model, "phi"), reference.arparams, atol=0.05)
    np.testing.assert_allclose(coefficients(model, "theta"), reference.maparams, atol=0.05)
    # Forecasts of the same order agree too (mean, filter state and horizon mapping).
    engine = [model.forecast_at(500 + h) for h in range(5)]
    np.testing.assert_allclose(engine, reference.forecast(5), atol=0.05)


@pytest.mark.filterwarnings("ignore::statsmodels.tools.sm_exceptions.InterpolationWarning")
@pytest.mark.parametrize("integrations", [0, 1, 2])
def test_differencing_order_follows_the_kpss_test(integrations):
    y = simulate_arma([0.5], [], 300, seed=11)
    for _ in range(integrations):
        y = np.cumsum(y)
    statistics = [kpss(np.diff(y, d), regression="c", nlags="legacy")[0] for d in range(2)]
    expected = next((d for d, s in enumerate(statistics) if s < 0.463), 2)
    assert expected == integrations
    model = train(forecasters.arima(min_training_data=300, p_max=1, q_max=1), y)
    assert re.search(r"order=\(\d+,(\d+),", str(model)).group(1) == str(expected)


def test_integrated_forecast_matches_statsmodels():
    y = np.cumsum(simulate_arma([0.5], [0.3], 400, seed=5)) + 50
    model = train(forecasters.arima(min_training_data=400, p_min=1, p_max=1, d=1, q_min=1, q_max=1), y)
    reference = ARIMA(y, order=(1, 1, 1)).fit()
    np.testing.assert_allclose([model.forecast_at(400 + h) for h in range(10)], reference.forecast(10), atol=0.1)


SEASONAL = 20 + 5 * np.sin(2 * np.pi * np.arange(120) / 12) + simulate_arma([0.3], [], 120, seed=3)


@pytest.mark.parametrize(
    "make",
    [
        lambda: forecasters.arima(min_training_data=100, p_max=2, q_max=2),
        lambda: forecasters.arma(100, 0, 2, 0, 2),
        lambda: forecasters.bats(100),
        lambda: forecasters.bats(100, True),
        lambda: forecasters.auto(100, 2),
    ],
    ids=["arima", "arma", "bats", "bats-boxcox", "auto"],
)
def test_every_algorithm_trains_forecasts_and_survives_pickle_and_files(make, tmp_path):
    model = make()
    assert isinstance(model, Vosterin)
    train(model, SEASONAL[:99])
    assert not model.is_initialized()
    model.update_model(99, float(SEASONAL[99]))
    assert model.is_initialized()
    lower, upper = model.bounds_at(104, 0.9)
    assert lower < model.forecast_at(104) < upper
    assert model.error_at(104) > 0

    copy = pickle.loads(pickle.dumps(model))
    model.save(str(tmp_path / "model.json"))
    loaded = forecasters.load(str(tmp_path / "model.json"))
    for other in (copy, loaded):
        assert str(other) == str(model) == repr(other)
        for at in (100, 103, 130):
            assert other.forecast_at(at) == model.forecast_at(at)
            assert list(other.bounds_at(at, 0.8)) == list(model.bounds_at(at, 0.8))
    # The copy is separate: updating it leaves the original as it was.
    copy.update_model(100, 25.0)
    assert copy.last_time_updated == 100 and model.last_time_updated == 99


@pytest.mark.parametrize(
    "make, names",
    [
        (lambda: forecasters.arima(p_min=3, p_max=2), "p_min=3"),
        (lambda: forecasters.arima(p_max=11), "p_max=11"),
        (lambda: forecasters.arima(d=-2), "d=-2"),
        (lambda: forecasters.arima(min_training_data=0), "min_training_data=0"),
        (lambda: forecasters.arma(q_min=-3), "q_min=-3"),
        (lambda: forecasters.bats(0), "training_sample_size=0"),
        (lambda: forecasters.auto(-4), "min_training_data=-4"),
    ],
    ids=["p-range", "p-too-large", "negative-d", "zero-training", "arma-negative", "bats-size", "auto-size"],
)
def test_bad_settings_raise_engine_errors_naming_them(make, names):
    with pytest.raises(EngineError, match=re.escape(names)):
        make()


def test_arima_retry_sizes_decide_initialisation():
    # The forecaster's retries lower the training size until a model initialises.
    y = simulate_arma([0.5], [], 100, seed=9)
    assert not train(forecasters.arima(min_training_data=101, p_max=1, q_max=1), y).is_initialized()
    assert train(forecasters.arima(min_training_data=75, p_max=1, q_max=1), y).is_initialized()
    constant = [4.0] * 60
    assert not train(forecasters.arma(50, 0, 1, 0, 1), constant).is_initialized()
    forced = train(forecasters.arima(force_model=True, min_training_data=50), constant)
    assert forced.is_initialized() and forced.forecast_at(70) == 4.0


def test_box_cox_model_refuses_non_positive_updates_and_stays_unchanged():
    positive = np.exp(SEASONAL / 10)
    model = train(forecasters.bats(100, True), positive[:100])
    before = model.forecast_at(105)
    with pytest.raises(EngineError, match="must be > 0"):
        model.update_model(100, -1.0)
    assert model.forecast_at(105) == before and model.last_time_updated == 99


@pytest.mark.parametrize(
    "make",
    [
        lambda: forecasters.arima(min_training_data=200, p_max=1, q_max=1),
        lambda: forecasters.bats(200),
        lambda: forecasters.auto(200),
    ],
    ids=["arima", "bats", "auto"],
)
def test_ninety_five_percent_bounds_cover_gaussian_noise(make):
    y = np.random.default_rng(21).normal(10.0, 2.0, size=2200)
    model = train(make(), y[:200])
    inside = 0
    for t in range(200, len(y)):
        lower, upper = model.bounds_at(t, 0.95)
        inside += lower <= y[t] <= upper
        model.update_model(t, float(y[t]))
    assert abs(inside / 2000 - 0.95) < 0.02


@pytest.mark.parametrize(
    "make, horizon",
    [
        (lambda: forecasters.arima(3), 3),
        (lambda: forecasters.arima(), 1),
        (lambda: forecasters.arma(), 1),
        (lambda: forecasters.bats(50), 0),
        (lambda: forecasters.auto(50, 2), 2),
    ],
    ids=["arima-3", "arima", "arma", "bats", "auto-2"],
)
def test_error_horizon_length_reports_the_configured_horizon(make, horizon):
    assert make().error_horizon_length == horizon


@pytest.mark.parametrize(
    "build",
    [
        lambda a: a.arima(1, True, False, 60, 0, 1, -1, 0, 1),
        lambda a: a.arma(60, 0, 1, 0, 1),
        lambda a: a.bats(60, False),
        lambda a: a.auto(60, 1),
    ],
    ids=["arima", "arma", "bats", "auto"],
)
def test_vosterin_built_directly_from_an_engine_algorithm(build):
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    jvm = get_or_create()._jvm
    model = Vosterin(jvm, build(jvm.com.qelmar.dovrane.time_series.forecasting.algorithms.Algorithms))
    train(model, SEASONAL[:60])
    assert model.is_initialized()
    assert model.initial_time_updated == 0 and model.last_time_updated == 59
    model.reset_model()
    assert not model.is_initialized() and np.isnan(model.forecast_at(61))
