from unittest import mock

import pytest

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.data_structures import context
from tessan_ts_libs.deps.chronel.data_structures.forecasting.AnomalyDetector import AnomalyDetector
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Hiemvald import Hiemvald
from tessan_ts_libs.deps.chronel.data_structures.forecasting.Vosterin import Vosterin
from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def fake_context(monkeypatch):
    """A context whose factory records its calls; get_or_create is counted."""
    fake = mock.MagicMock(name="context")
    get_or_create = mock.Mock(return_value=fake)
    monkeypatch.setattr(context, "get_or_create", get_or_create)
    return fake, get_or_create


@pytest.mark.parametrize(
    "call, operation, args, kwargs",
    [
        (lambda: forecasters.load("m.json"), "load", ("m.json",), {}),
        (lambda: forecasters.bats(100), "bats", (100, False), {}),
        (lambda: forecasters.bats(training_sample_size=5, box_cox_transform=True), "bats", (5, True), {}),
        (lambda: forecasters.hws(), "hws", (), {}),
        (
            lambda: forecasters.hws(samples_per_season=12, initial_training_seasons=2),
            "hws",
            (),
            {"samples_per_season": 12, "initial_training_seasons": 2},
        ),
        (lambda: forecasters.arima(), "arima", (1, True, False, -1, 0, -1, -1, 0, -1), {}),
        (lambda: forecasters.arima(2, d=1, q_max=3), "arima", (2, True, False, -1, 0, -1, 1, 0, 3), {}),
        (lambda: forecasters.arma(p_max=3), "arma", (-1, 0, 3, 0, 5), {}),
        (lambda: forecasters.auto(min_training_data=50), "auto", (50, 1), {}),
        (lambda: forecasters.season_selector(0.1), "season_selector", (0.1, None), {}),
        (lambda: forecasters.season_selector(), "season_selector", (0.0, None), {}),
    ],
)
def test_functions_forward_their_arguments_to_the_factory(fake_context, call, operation, args, kwargs):
    fake, get_or_create = fake_context
    result = call()
    factory_operation = getattr(fake.forecasters, operation)
    factory_operation.assert_called_once_with(*args, **kwargs)
    assert result is factory_operation.return_value
    assert get_or_create.call_count == 1


def test_anomaly_detector_uses_the_contexts_own_operation(fake_context):
    fake, _ = fake_context
    assert forecasters.anomaly_detector(0.95) is fake.anomaly_detector.return_value
    fake.anomaly_detector.assert_called_once_with(0.95)
    assert fake.forecasters.mock_calls == []


def test_each_call_fetches_the_context_anew(fake_context):
    _, get_or_create = fake_context
    forecasters.hws()
    forecasters.hws()
    assert get_or_create.call_count == 2


@pytest.mark.parametrize(
    "call",
    [
        lambda: forecasters.hws(12),
        lambda: forecasters.load("a", "b"),
        lambda: forecasters.load(path="a"),
        lambda: forecasters.anomaly_detector(confidence=0.9),
        lambda: forecasters.bats(),
        lambda: forecasters.auto(),
        lambda: forecasters.arima(order=3),
    ],
)
def test_argument_errors_come_before_the_context_is_touched(fake_context, call):
    _, get_or_create = fake_context
    with pytest.raises(TypeError):
        call()
    get_or_create.assert_not_called()


def test_real_factory_builds_engine_objects():
    assert isinstance(forecasters.hws(samples_per_season=12), Vosterin)
    assert isinstance(forecasters.season_selector(0.1, 50), Hiemvald)
    detector = forecasters.anomaly_detector(0.9)
    assert isinstance(detector, AnomalyDetector) and detector.confidence == 0.9
    with pytest.raises(EngineError, match="unknown keyword 'season'.*samples_per_season"):
        forecasters.hws(season=12)


@pytest.mark.parametrize(
    "call",
    [
        lambda: forecasters.bats(100, False),
        lambda: forecasters.arima(),
        lambda: forecasters.arma(),
        lambda: forecasters.auto(50),
    ],
)
def test_other_algorithms_build_untrained_engine_models(call):
    model = call()
    assert isinstance(model, Vosterin) and not model.is_initialized()
    assert model.last_time_updated < 0
