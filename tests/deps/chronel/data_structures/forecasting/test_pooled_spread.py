"""The error spread behind errorAt and boundsAt: the in-sample residuals pooled with the errors
tracked after the fit, each weighted by its count.

Before any tracked error, errorAt(h)^2 is the in-sample one-step variance times the model's
variance factor v_h; the tests read that from the model, track the errors of later values
themselves (value minus the forecast made h steps earlier) and pool the two directly."""

import json

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin

RECENT = 200  # the window of latest errors without the full history


def _values(n, seed=3):
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    return 20 + 0.05 * t + 3 * np.sin(2 * np.pi * t / 12) + rng.normal(0, 1, n)


def _check_pooled(model, y, start, n0, horizon, window=None):
    """Feeds y[start:] one by one and checks errorAt at horizons 1..horizon + 1 after each."""
    in_sample = np.array([model.error_at(start + h - 1) ** 2 for h in range(1, horizon + 2)])
    made = {(start + h - 1, h): model.forecast_at(start + h - 1) for h in range(1, horizon + 1)}
    errors = {h: [] for h in range(1, horizon + 1)}
    for t in range(start, len(y)):
        for h in range(1, horizon + 1):
            if (t, h) in made:
                errors[h].append(y[t] - made[t, h])
        model.update_model(t, float(y[t]))
        for h in range(1, horizon + 1):
            made[t + h, h] = model.forecast_at(t + h)
        pooled = []
        for h in range(1, horizon + 1):
            e = np.array(errors[h][-window:] if window else errors[h])
            weight = n0 if window is None else max(0, min(n0, window - len(e)))
            pooled.append((weight * in_sample[h - 1] + np.sum(e**2)) / (weight + len(e)))
        pooled.append(pooled[-1] * in_sample[horizon] / in_sample[horizon - 1])  # beyond H
        got = [model.error_at(t + h) ** 2 for h in range(1, horizon + 2)]
        assert got == pytest.approx(pooled, rel=1e-10), f"after tick {t}"


@pytest.mark.parametrize("horizon", [1, 2])
@pytest.mark.parametrize("full_history", [True, False])
def test_each_tracked_error_moves_the_holt_winters_spread_by_its_weight(horizon, full_history):
    s, k = 12, 4
    y = _values(s * k + 6)
    model = forecasters.hws(
        samples_per_season=s,
        initial_training_seasons=k,
        error_history_length=horizon,
        use_full_error_history=full_history,
    )
    model.update_model(list(range(s * k)), y[: s * k].tolist())
    _check_pooled(model, y, s * k, s * k, horizon, None if full_history else RECENT)


def test_the_latest_errors_replace_the_in_sample_spread_as_they_fill_their_window():
    # 240 in-sample residuals: the window of 200 latest errors starts with 199 of them.
    s, k = 12, 20
    y = _values(s * k + RECENT + 3, seed=5)
    y[s * k + 20 :] += np.random.default_rng(6).normal(0, 3, len(y) - s * k - 20)  # noisier later
    model = forecasters.hws(samples_per_season=s, initial_training_seasons=k, use_full_error_history=False)
    model.update_model(list(range(s * k)), y[: s * k].tolist())
    _check_pooled(model, y, s * k, s * k, 1, RECENT)


def _arima():
    return forecasters.arima(force_model=True, min_training_data=40, p_max=1, q_max=1, d=1)


@pytest.mark.parametrize(
    "make, n_train, n0",
    [
        pytest.param(_arima, 40, 39, id="arima-differenced-window"),
        pytest.param(lambda: forecasters.bats(36), 36, 36, id="bats-training-sample"),
    ],
)
def test_every_model_pools_its_in_sample_residuals(make, n_train, n0):
    y = _values(n_train + 4, seed=8)
    model = make()
    model.update_model(list(range(n_train)), y[:n_train].tolist())
    assert model.is_initialized()
    _check_pooled(model, y, n_train, n0, 1)


def _text(model):
    return json.loads(model.__getstate__()["j_fm"])


def _from_text(document):
    restored = Vosterin.__new__(Vosterin)
    restored.__setstate__({"j_fm": json.dumps(document)})
    return restored


def test_a_text_without_the_residual_count_loads_with_its_fitting_window():
    # Texts written before the count was kept: the first attempt's window, differenced.
    y = _values(44, seed=8)
    model = _arima()
    model.update_model(list(range(40)), y[:40].tolist())
    document = _text(model)
    del document["state"]["model"]["filter"]["residuals"]
    old = _from_text(document)
    for t in range(40, 44):
        assert old.error_at(t + 1) == model.error_at(t + 1)
        old.update_model(t, float(y[t]))
        model.update_model(t, float(y[t]))
