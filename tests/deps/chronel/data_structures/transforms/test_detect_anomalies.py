"""Anomaly detection through a forecasting model, against the same model driven by hand."""

import math

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import _engine, forecasters
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.functions import transformers


def _model():
    return forecasters.hws(samples_per_season=4, initial_training_seasons=3)


@pytest.fixture
def data(rng):
    t = np.arange(60)
    y = 10 + np.tile([1.0, 3.0, 2.0, 0.0], 15) + rng.normal(0, 0.05, 60)
    y[[20, 33, 47]] += [5.0, -6.0, 4.0]  # the anomalies
    return t, y


def _by_hand(model, t, y, confidence, update):
    """The anomalies the rule gives, with the bounds at each."""
    found = []
    for tick, value in zip(t, y):
        if model.is_initialized():
            lo, hi = model.bounds_at(int(tick), confidence)
            if value < lo or value > hi:
                found.append((int(tick), value, model.forecast_at(int(tick)), lo, hi, model.error_at(int(tick))))
        if update:
            model.update_model(int(tick), float(value))
    return found


def test_updating_detection_flags_what_the_hand_driven_model_flags(series, data):
    t, y = data
    model, twin = _model(), _model()
    expected = _by_hand(twin, t, y, 0.99, update=True)
    assert {20, 33, 47} <= {e[0] for e in expected}
    out = series(y, t).transform(transformers.detect_anomalies(model, 0.99, True))
    assert list(out.to_numpy()[0]) == [e[0] for e in expected]
    np.testing.assert_array_equal(out.to_numpy()[1], [e[1] for e in expected])
    # the Python model saw every update
    assert model.last_time_updated == twin.last_time_updated == 59
    assert model.forecast_at(60) == twin.forecast_at(60)


def test_with_info_each_anomaly_carries_its_expectation_bounds_and_error(series, data):
    t, y = data
    model, twin = _model(), _model()
    for tick, value in zip(t[:30], y[:30]):  # trained beforehand, then left as it is
        model.update_model(int(tick), float(value))
        twin.update_model(int(tick), float(value))
    expected = _by_hand(twin, t[30:], y[30:], 0.95, update=False)
    out = series(y[30:], t[30:]).transform(transformers.detect_anomalies(model, 0.95, info=True))
    records = out.to_numpy()[1]
    assert list(out.to_numpy()[0]) == [e[0] for e in expected]
    for record, (_, value, forecast, lo, hi, error) in zip(records, expected):
        assert dict(record.items()) == pytest.approx(
            {"value": value, "expected": forecast, "lower": lo, "upper": hi, "error": error}
        )
    assert model.last_time_updated == 29  # not updated


def test_an_uninitialised_model_flags_nothing(series, data):
    t, y = data
    out = series(y, t).transform(transformers.detect_anomalies(_model(), 0.9))
    assert len(out) == 0


def test_a_failing_series_leaves_the_model_unchanged(series, data):
    t, y = data
    model = _model()
    values = list(y[:20]) + ["text"]
    with pytest.raises(EngineError):
        series(values, range(21)).transform(transformers.detect_anomalies(model, 0.9, True))
    assert not model.is_initialized()


@pytest.mark.parametrize("confidence", [0.0, 1.0, math.nan])
def test_confidence_outside_the_open_unit_interval_is_refused(confidence):
    with pytest.raises(EngineError, match="confidence"):
        transformers.detect_anomalies(_model(), confidence)


@pytest.mark.parametrize("method", ["detectAnomalies", "detectAnomaliesWithInfo"])
@pytest.mark.parametrize("model, given", [("model", "str"), (None, "NoneType"), (1.5, "float")])
def test_a_model_argument_that_is_no_model_is_named(method, model, given):
    with pytest.raises(EngineError) as raised:
        getattr(_engine.MathTransformers, method)(model, 0.9, False)
    assert str(raised.value) == (f"IllegalArgument: {method} model must be a forecasting model (Vosterin), got {given}")
