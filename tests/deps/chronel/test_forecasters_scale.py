"""The engine's forecasting models wherever the ticks start and whatever the level and scale of the values."""

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

N = 120
LONG_MAX = 2**63 - 1
MAKERS = {
    "hws": lambda: forecasters.hws(samples_per_season=12, initial_training_seasons=10, error_history_length=2),
    "hws-multiplicative": lambda: forecasters.hws(
        samples_per_season=12, initial_training_seasons=10, algorithm_type="multiplicative"
    ),
    "arima": lambda: forecasters.arima(),
    "arma": lambda: forecasters.arma(),
    "bats": lambda: forecasters.bats(100),
    "auto": lambda: forecasters.auto(100),
}


def _seasonal(seed=0, walk=0.0):
    rng = np.random.default_rng(seed)
    t = np.arange(N)
    level = 20 + (np.cumsum(rng.normal(0, walk, N)) if walk else 0.0)
    return level + 5 * np.sin(2 * np.pi * t / 12) + rng.normal(0, 0.5, N)


def _trained(make, values, first=0, step=1):
    model = make()
    model.update_model([first + step * i for i in range(N)], list(map(float, values)))
    return model


@pytest.mark.parametrize("name", MAKERS)
@pytest.mark.parametrize(
    "first, step",
    [
        (1_800_000_000_000_000_000, 1),
        (1_800_000_000_000_000_000, 100),
        (1_700_000_000_000, 1000),
        (LONG_MAX - 1000 * (N + 8), 1000),
        (LONG_MAX - 10**15 * (N + 8), 10**15),
    ],
    ids=["ns-1", "ns-100", "ms-1000", "top-1000", "top-1e15"],
)
def test_forecasts_do_not_depend_on_where_the_ticks_start(name, first, step):
    values = _seasonal()
    near_zero = _trained(MAKERS[name], values, 0, step)
    shifted = _trained(MAKERS[name], values, first, step)
    assert shifted.average_interval == near_zero.average_interval == step
    last = first + step * (N - 1)
    for h in range(1, 10, 2):
        # Python ints and numpy integers both reach the engine as exact ticks.
        for tick in (last + step * h, np.int64(last + step * h)):
            assert shifted.forecast_at(tick) == near_zero.forecast_at(step * (N - 1 + h))
            assert list(shifted.bounds_at(tick, 0.9)) == list(near_zero.bounds_at(step * (N - 1 + h), 0.9))


@pytest.mark.parametrize("name", ["hws", "arima", "arma", "bats", "auto"])
@pytest.mark.parametrize("step", [1, 1000, 10**15])
def test_ticks_past_the_long_range_are_refused_naming_the_tick(name, step):
    # Once a Python int past 2**63 - 1 became the double 2**63, every such tick took the
    # one-step forecast of a model whose ticks end at 2**63 - 1.
    model = _trained(MAKERS[name], _seasonal(), LONG_MAX - step * (N - 1), step)
    assert model.last_time_updated == LONG_MAX
    for k in range(1, 11):
        tick = LONG_MAX + step * k
        # A double past the range is named as the engine prints doubles.
        for at, shown in ((tick, str(tick)), (np.uint64(tick), str(tick)), (float(tick), r"\S+")):
            for ask in (model.forecast_at, model.error_at, lambda at: model.bounds_at(at, 0.9)):
                with pytest.raises(EngineError, match=f"tick[= ]{shown} lies outside the 64-bit integer range"):
                    ask(at)


@pytest.mark.parametrize("name", ["hws", "arima", "arma", "bats", "auto"])
@pytest.mark.parametrize("first", [1e-30, 1e-300, 5e-324])
def test_a_tiny_first_value_forecasts_as_a_zero_does(name, first):
    # A first value of 1e-300 once chose the scale of every value, 2**996, and the models'
    # sums overflowed.
    values = _seasonal()
    values[0] = 0.0
    zero = _trained(MAKERS[name], values)
    values[0] = first
    tiny = _trained(MAKERS[name], values)
    for tick in range(N, N + 10, 3):
        assert tiny.forecast_at(tick) == pytest.approx(zero.forecast_at(tick), rel=1e-9)
        np.testing.assert_allclose(list(tiny.bounds_at(tick, 0.9)), list(zero.bounds_at(tick, 0.9)), rtol=1e-9)


@pytest.mark.parametrize("name", MAKERS)
@pytest.mark.parametrize("scale", [1e300, 1e-300])
def test_forecasts_and_bounds_scale_with_values_near_the_ends_of_the_double_range(name, scale):
    values = _seasonal()
    unit, scaled = _trained(MAKERS[name], values), _trained(MAKERS[name], values * scale)
    for tick in range(N, N + 10, 3):
        assert scaled.forecast_at(tick) / scale == pytest.approx(unit.forecast_at(tick), rel=1e-6)
        lower, upper = scaled.bounds_at(tick, 0.9)
        assert np.isfinite([lower, upper]).all()
        np.testing.assert_allclose(np.array([lower, upper]) / scale, list(unit.bounds_at(tick, 0.9)), rtol=1e-6)


def _minus_level(make, values, level, horizon=12):
    model = _trained(make, values + level)
    return np.array([model.forecast_at(N + h) for h in range(horizon)]) - level


def test_multiplicative_holt_winters_fits_alike_at_every_level():
    # Seasonal factors are dimensionless: at level 1e5 their steps in the values' unit once
    # threw them out of their domain and the fit stayed at its start.
    values = _seasonal(seed=3, walk=0.4)
    make = MAKERS["hws-multiplicative"]
    reference = _minus_level(make, values, 1e3)
    for level in (1e5, 1e9):
        np.testing.assert_allclose(_minus_level(make, values, level), reference, atol=0.02)


def test_auto_and_the_autoforecaster_do_not_move_with_the_level():
    # Both may choose multiplicative Holt-Winters from level 1e3 on, whose fit once stopped at
    # its start from level 1e5 on and moved these forecasts by up to 0.19.
    values = _seasonal(seed=3)
    make = lambda: forecasters.auto(96)  # noqa: E731
    reference = _minus_level(make, values, 1e3)
    for level in (1e6, 1e9):
        np.testing.assert_allclose(_minus_level(make, values, level), reference, atol=0.02)

    values = _seasonal(seed=7)
    answers = []
    for level in (1e3, 1e6):
        forecaster = ZephcastForecaster("autoforecaster", prediction_horizon=6, log_transform=False)
        forecaster.fit((values + level).reshape(-1, 1), None, _reset_model=True)
        answers.append(forecaster.predict().ravel() - level)
    np.testing.assert_allclose(answers[1], answers[0], atol=0.02)
